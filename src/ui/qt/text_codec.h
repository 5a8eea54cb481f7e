// Texts cross into the toolkit in the runtime's code page, Windows-1252.
#pragma once

#include <QString>
#include <string>

namespace ui {

QString fromCodePage(const std::string& bytes);
std::string toCodePage(const QString& text);

}  // namespace ui
