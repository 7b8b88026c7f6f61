// The calculator's resources as the desktop program uses them: the dialog
// template and the icon, read from the compiled resource file built into the
// program (res/embedded_resources.h).
#pragma once

#include <QIcon>
#include <QImage>
#include <cstdint>
#include <span>
#include <string>

#include "resfile/res_file.h"

namespace tovel::desktop {

struct CalculatorForm {
  resfile::DialogTemplate dialog;  // IDD_CALCULATOR
  QIcon icon;                      // IDR_MAINFRAME, every image of the group
};

// One icon image as a QImage (ARGB32, transparent where the mask is set).
QImage ToImage(const resfile::IconImage& image);

// Reads the calculator's dialog template and icon group from a compiled
// resource file. False with error set when either is missing or malformed.
bool LoadCalculatorForm(std::span<const uint8_t> res_file, CalculatorForm& out, std::string& error);

}  // namespace tovel::desktop
