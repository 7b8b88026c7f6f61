// The calculator's resources as the desktop program uses them: the compiled
// resource file built into the program, and the dialog template and icon
// read from it.
#pragma once

#include <QIcon>
#include <QImage>
#include <cstdint>
#include <span>
#include <string>

#include "resfile/res_file.h"

namespace tovel::desktop {

// The compiled resource file of the program (res/tovel.rc), built in.
std::span<const uint8_t> EmbeddedResources();

struct CalculatorForm {
  res::DialogTemplate dialog;  // IDD_CALCULATOR
  QIcon icon;                  // IDR_MAINFRAME, every image of the group
};

// One icon image as a QImage (ARGB32, transparent where the mask is set).
QImage ToImage(const res::IconImage& image);

// Reads the calculator's dialog template and icon group from a compiled
// resource file. False with error set when either is missing or malformed.
bool LoadCalculatorForm(std::span<const uint8_t> resFile, CalculatorForm& out, std::string& error);

}  // namespace tovel::desktop
