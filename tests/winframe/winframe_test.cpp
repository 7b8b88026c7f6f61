// The framework in its own process: message maps and command routing, the
// automatic centring of dialogs and the names derived from the module.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "winframe/dialog.h"
#include "winframe/win_app.h"
#include "winframe_test_ids.h"

namespace {

constexpr UINT kFirst = 100;
constexpr UINT kSecond = 200;
constexpr UINT kHandledByApp = 300;

// Which handler ran, by name, in order.
std::vector<std::string> g_calls;

class BaseTarget : public CCmdTarget {
 public:
  void OnFirst() { g_calls.push_back("Base::OnFirst"); }
  void OnSecond() { g_calls.push_back("Base::OnSecond"); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BaseTarget, CCmdTarget)
ON_COMMAND(kFirst, OnFirst)
ON_COMMAND(kSecond, OnSecond)
END_MESSAGE_MAP()

class DerivedTarget : public BaseTarget {
 public:
  void OnFirstAgain() { g_calls.push_back("Derived::OnFirstAgain"); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DerivedTarget, BaseTarget)
ON_COMMAND(kFirst, OnFirstAgain)
END_MESSAGE_MAP()

TEST(MessageMapTest, MostDerivedRowWinsAndTheChainSuppliesTheRest) {
  // Columns: command id, notification code, whether handled, handler run.
  struct Case {
    UINT id;
    UINT code;
    bool handled;
    const char* handler;
  } const cases[] = {
      {kFirst, BN_CLICKED, true, "Derived::OnFirstAgain"},  // overrides the base's row
      {kSecond, BN_CLICKED, true, "Base::OnSecond"},        // found along the chain
      {kSecond, EN_CHANGE, false, ""},                      // the code must match too
      {999, BN_CLICKED, false, ""},
  };
  DerivedTarget target;
  for (const Case& c : cases) {
    g_calls.clear();
    EXPECT_EQ(target.OnCmdMsg(c.id, c.code), c.handled) << "id " << c.id << " code " << c.code;
    EXPECT_EQ(g_calls, c.handled ? std::vector<std::string>{c.handler} : std::vector<std::string>{})
        << "id " << c.id << " code " << c.code;
  }
}

class TestApp : public CWinApp {
 public:
  TestApp() : CWinApp(nullptr) {}
  void OnAppCommand() { g_calls.push_back("TestApp::OnAppCommand"); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestApp, CWinApp)
ON_COMMAND(kHandledByApp, OnAppCommand)
END_MESSAGE_MAP()

// A dialog that ends itself as soon as it runs, recording where it was and
// what it was told.
class ProbeDialog : public CDialog {
 public:
  // What OnInitDialog does before returning.
  enum class Init { kNothing, kMove, kShow };

  explicit ProbeDialog(UINT id, CWnd* parent = nullptr, Init init = Init::kNothing)
      : CDialog(id, parent), init_(init) {}

  // What the dialog saw once it ran.
  const RECT& rect_when_running() const { return rect_when_running_; }
  bool visible_when_running() const { return visible_when_running_; }
  int focus_id_when_running() const { return focus_id_when_running_; }
  const std::vector<std::string>& commands() const { return commands_; }

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    if (init_ == Init::kMove) {
      ::SetWindowPos(m_hWnd, nullptr, 5, 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    } else if (init_ == Init::kShow) {
      ::ShowWindow(m_hWnd, SW_SHOW);
    }
    // Handled once the dialog manager has shown the window and runs its loop.
    ::PostMessageA(m_hWnd, WM_APP, 0, 0);
    return TRUE;
  }

  void OnRunning() {
    ::GetWindowRect(m_hWnd, &rect_when_running_);
    visible_when_running_ = ::IsWindowVisible(m_hWnd) != FALSE;
    focus_id_when_running_ = ::GetDlgCtrlID(::GetFocus());
    // An unhandled command goes on to the application; IDOK ends the dialog.
    ::SendMessageA(m_hWnd, WM_COMMAND, kHandledByApp, 0);
    ::SendMessageA(m_hWnd, WM_COMMAND, IDOK, 0);
  }

  void OnOK() override {
    commands_.push_back("OnOK");
    CDialog::OnOK();
  }

  DECLARE_MESSAGE_MAP()

 private:
  Init init_;
  RECT rect_when_running_ = {};
  bool visible_when_running_ = false;
  int focus_id_when_running_ = 0;
  std::vector<std::string> commands_;
};

// clang-format off
BEGIN_MESSAGE_MAP(ProbeDialog, CDialog)
{WM_APP, 0, 0, &::winframe::CallVoid<ThisClass, &ThisClass::OnRunning>},
END_MESSAGE_MAP()
    // clang-format on

    RECT WorkArea() {
  RECT work;
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

bool CentredOnWorkArea(const RECT& r) {
  const RECT work = WorkArea();
  const LONG dx = (r.left - work.left) - (work.right - r.right);
  const LONG dy = (r.top - work.top) - (work.bottom - r.bottom);
  return dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1;
}

TEST(DialogTest, RunsModallyEndsWithOkAndRoutesUnhandledCommandsToTheApplication) {
  TestApp app;
  app.InitFramework(::GetModuleHandleA(nullptr));
  ProbeDialog dialog(IDD_AT_ORIGIN);
  g_calls.clear();
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.commands(), std::vector<std::string>{"OnOK"});
  EXPECT_EQ(g_calls, std::vector<std::string>{"TestApp::OnAppCommand"});
  EXPECT_TRUE(dialog.visible_when_running());
  EXPECT_EQ(dialog.focus_id_when_running(), IDC_TEST_EDIT);
  EXPECT_EQ(dialog.m_hWnd, nullptr) << "still attached after the window went";
}

TEST(DialogTest, MissingTemplateGivesMinusOne) {
  ProbeDialog dialog(999);
  EXPECT_EQ(dialog.DoModal(), -1);
}

TEST(DialogTest, CentredOnlyWhenNothingElsePlacedIt) {
  // A visible owner window away from the centre.
  HWND owner = ::CreateWindowExA(0, "STATIC", "owner", WS_POPUP | WS_VISIBLE, 40, 50, 200, 100,
                                 nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(owner, nullptr);
  CWnd owner_wnd;
  owner_wnd.m_hWnd = owner;

  // Columns: name, template, owner, what OnInitDialog does, centred.
  struct Case {
    const char* name;
    UINT template_id;
    CWnd* owner;
    ProbeDialog::Init init;
    bool centred;
  } const cases[] = {
      {"template_at_origin", IDD_AT_ORIGIN, nullptr, ProbeDialog::Init::kNothing, true},
      {"template_elsewhere", IDD_AT_OFFSET, nullptr, ProbeDialog::Init::kNothing, false},
      {"absolute_alignment", IDD_ABSALIGN, nullptr, ProbeDialog::Init::kNothing, false},
      {"moved_during_init", IDD_AT_ORIGIN, nullptr, ProbeDialog::Init::kMove, false},
      {"shown_during_init", IDD_AT_ORIGIN, nullptr, ProbeDialog::Init::kShow, false},
      {"has_owner", IDD_AT_ORIGIN, &owner_wnd, ProbeDialog::Init::kNothing, false},
  };
  for (const Case& c : cases) {
    ProbeDialog dialog(c.template_id, c.owner, c.init);
    EXPECT_EQ(dialog.DoModal(), IDOK) << c.name;
    const RECT& r = dialog.rect_when_running();
    EXPECT_EQ(CentredOnWorkArea(r), c.centred)
        << c.name << ": " << r.left << "," << r.top << "-" << r.right << "," << r.bottom;
    if (c.init == ProbeDialog::Init::kMove) {
      EXPECT_EQ(r.left, 5) << c.name;
      EXPECT_EQ(r.top, 6) << c.name;
    }
  }
  owner_wnd.m_hWnd = nullptr;
  ::DestroyWindow(owner);
}

TEST(WinAppTest, NamesComeFromTheModulePath) {
  char module[MAX_PATH];
  ::GetModuleFileNameA(nullptr, module, MAX_PATH);
  const std::string path = module;
  const std::string stem = path.substr(0, path.rfind('.'));
  const std::string name = stem.substr(stem.find_last_of("\\/") + 1);

  TestApp unnamed;
  unnamed.InitFramework(::GetModuleHandleA(nullptr));
  EXPECT_EQ(std::string(unnamed.m_pszExeName), name);
  EXPECT_EQ(std::string(unnamed.m_pszAppName), name);
  EXPECT_EQ(std::string(unnamed.m_pszHelpFilePath), stem + ".HLP");
  const UINT flags = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;
  const UINT mode = ::SetErrorMode(0);
  ::SetErrorMode(mode);
  EXPECT_EQ(mode & flags, flags);
}

}  // namespace
