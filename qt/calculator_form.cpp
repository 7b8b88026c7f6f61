#include "qt/calculator_form.h"

#include <QPixmap>
#include <cstring>

#include "res/form.h"

namespace tovel::desktop {

QImage ToImage(const resfile::IconImage& image) {
  QImage out(image.width, image.height, QImage::Format_ARGB32);
  const std::size_t width = static_cast<std::size_t>(image.width);
  if (image.argb.size() != width * static_cast<std::size_t>(image.height)) {
    return QImage();
  }
  for (int row = 0; row < image.height; ++row) {
    std::memcpy(out.scanLine(row), image.argb.data() + width * static_cast<std::size_t>(row),
                width * sizeof(uint32_t));
  }
  return out;
}

bool LoadCalculatorForm(std::span<const uint8_t> res_file, CalculatorForm& out,
                        std::string& error) {
  resfile::ResFile file;
  if (!resfile::ParseResFile(res_file, file, error)) {
    return false;
  }

  const resfile::Resource* dialog = file.Find(resfile::kTypeDialog, IDD_CALCULATOR);
  if (!dialog) {
    error = "the resources hold no dialog " + std::to_string(IDD_CALCULATOR);
    return false;
  }
  if (!resfile::ParseDialogTemplate(dialog->data, out.dialog, error)) {
    return false;
  }

  const resfile::Resource* group = file.Find(resfile::kTypeGroupIcon, IDR_MAINFRAME);
  if (!group) {
    error = "the resources hold no icon group " + std::to_string(IDR_MAINFRAME);
    return false;
  }
  resfile::IconGroup icons;
  if (!resfile::ParseIconGroup(group->data, icons, error)) {
    return false;
  }
  out.icon = QIcon();
  for (const resfile::IconGroupEntry& entry : icons.entries) {
    const resfile::Resource* image = file.Find(resfile::kTypeIcon, entry.icon_id);
    if (!image) {
      error = "icon image " + std::to_string(entry.icon_id) + " of the icon group is missing";
      return false;
    }
    resfile::IconImage decoded;
    if (!resfile::ParseIconImage(image->data, decoded, error)) {
      return false;
    }
    const QImage picture = ToImage(decoded);
    if (picture.isNull()) {
      error = "icon image " + std::to_string(entry.icon_id) + " has no pixels";
      return false;
    }
    out.icon.addPixmap(QPixmap::fromImage(picture));
  }
  return true;
}

}  // namespace tovel::desktop
