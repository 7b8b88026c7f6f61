#include "winframe/win_app.h"

#include <cstring>

CWinApp* CWinApp::s_app = nullptr;

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
END_MESSAGE_MAP()

CWinApp::CWinApp(const char* appName) : m_givenAppName(appName) {
  s_app = this;
}

CWinApp::~CWinApp() {
  if (s_app == this) {
    s_app = nullptr;
  }
}

void CWinApp::InitFramework(HINSTANCE instance) {
  ::SetErrorMode(::SetErrorMode(0) | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  m_hInstance = instance;

  char path[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameA(instance, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) {
    path[0] = '\0';
  }

  // The file name is what follows the last separator; its extension starts
  // at the last dot within it.
  const char* name = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '\\' || *p == '/' || *p == ':') {
      name = p + 1;
    }
  }
  const char* dot = std::strrchr(name, '.');
  const size_t stem = dot != nullptr ? static_cast<size_t>(dot - name) : std::strlen(name);
  std::memcpy(m_exeName, name, stem);
  m_exeName[stem] = '\0';

  if (m_givenAppName != nullptr) {
    std::strncpy(m_appName, m_givenAppName, MAX_PATH - 1);
  } else {
    std::memcpy(m_appName, m_exeName, stem + 1);
  }

  // The module's path with its extension replaced, or ".HLP" appended when it
  // has none; left empty when that does not fit.
  constexpr char kHelpExtension[] = ".HLP";
  const size_t base = static_cast<size_t>((name - path)) + stem;
  if (base + sizeof kHelpExtension <= MAX_PATH) {
    std::memcpy(m_helpFilePath, path, base);
    std::memcpy(m_helpFilePath + base, kHelpExtension, sizeof kHelpExtension);
  }
}

int CWinApp::Run() {
  MSG msg;
  while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  return ExitInstance();
}

void CWinApp::OnHelp() {
  if (m_pMainWnd == nullptr) {
    return;
  }
  // The first window that knows a context answers: the one with the mouse
  // capture, then the focus and its parents, and last the main window.
  const UINT question = CWnd::HelpContextMessage();
  DWORD context = 0;
  if (HWND capture = ::GetCapture(); capture != nullptr) {
    context = static_cast<DWORD>(::SendMessageA(capture, question, 0, 0));
  }
  for (HWND wnd = ::GetFocus(); context == 0 && wnd != nullptr; wnd = ::GetParent(wnd)) {
    context = static_cast<DWORD>(::SendMessageA(wnd, question, 0, 0));
  }
  if (context == 0) {
    context = m_pMainWnd->GetHelpContext();
  }
  WinHelp(context, HELP_CONTEXT);
}

void CWinApp::WinHelp(DWORD_PTR data, UINT command) {
  HWND main = m_pMainWnd != nullptr ? m_pMainWnd->m_hWnd : nullptr;
  HCURSOR previous = ::SetCursor(::LoadCursorA(nullptr, MAKEINTRESOURCEA(32514)));  // IDC_WAIT
  if (main != nullptr) {
    ::SendMessageA(main, WM_CANCELMODE, 0, 0);
  }
  const BOOL started = ::WinHelpA(main, m_pszHelpFilePath, command, data);
  ::SetCursor(previous);
  if (!started && m_pszHelpFailedText != nullptr) {
    // The text, like the caption (the application's name), in the system's
    // ANSI code page.
    const char* utf8 = reinterpret_cast<const char*>(m_pszHelpFailedText);
    wchar_t wide[64];
    char text[128];
    if (::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, 64) == 0 ||
        ::WideCharToMultiByte(CP_ACP, 0, wide, -1, text, 128, nullptr, nullptr) == 0) {
      text[0] = '\0';
    }
    ::MessageBoxA(main, text, m_pszAppName, MB_OK | MB_ICONEXCLAMATION);
  }
}

BOOL CWinApp::Enable3dControlsStatic() {
  const DWORD version = ::GetVersion();
  if (LOBYTE(LOWORD(version)) >= 4) {
    return TRUE;
  }
  // Registration holds for the whole process: done once, never undone.
  static bool registered = false;
  if (registered) {
    return TRUE;
  }
  HMODULE library = ::LoadLibraryA("CTL3D32.DLL");
  if (library == nullptr) {
    return FALSE;
  }
  using Ctl3dCall = BOOL(WINAPI*)(HINSTANCE);
  auto lookUp = [library](const char* name) {
    return reinterpret_cast<Ctl3dCall>(
        reinterpret_cast<void (*)()>(::GetProcAddress(library, name)));
  };
  const Ctl3dCall registerApp = lookUp("Ctl3dRegister");
  const Ctl3dCall autoSubclass = lookUp("Ctl3dAutoSubclass");
  if (registerApp == nullptr || autoSubclass == nullptr || !registerApp(m_hInstance)) {
    ::FreeLibrary(library);
    return FALSE;
  }
  autoSubclass(m_hInstance);
  registered = true;
  return TRUE;
}

// The process's entry point: prepares the one application object and runs it.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  CWinApp* app = CWinApp::Get();
  if (app == nullptr) {
    return -1;
  }
  app->InitFramework(instance);
  if (!app->InitApplication() || !app->InitInstance()) {
    return app->ExitInstance();
  }
  return app->Run();
}
