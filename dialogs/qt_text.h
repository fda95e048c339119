#pragma once

#include <QString>
#include <string>

namespace warblex::dialogs {

// Texts cross between the system (UTF-8 std::string) and Qt here.
inline QString QtText(const std::string& text) {
    return QString::fromStdString(text);
}
inline std::string StdText(const QString& text) {
    return text.toStdString();
}

}  // namespace warblex::dialogs
