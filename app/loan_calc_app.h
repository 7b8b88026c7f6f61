// CLoanCalcApp: the calculator application. Its one object, theApp, runs the
// calculator dialog modally and then lets the program end.
#pragma once

#include "winframe/win_app.h"

class CLoanCalcApp : public CWinApp {
 public:
  CLoanCalcApp();
  ~CLoanCalcApp() override = default;

  BOOL InitInstance() override;

  DECLARE_MESSAGE_MAP()
};

extern CLoanCalcApp theApp;
