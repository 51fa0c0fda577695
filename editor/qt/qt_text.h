#pragma once
// Texts between the system (code page 1251) and Qt: the only way they cross.
#include <QString>

#include <string>
#include <string_view>

QString ToQt(std::string_view cp1251);
std::string FromQt(const QString& text);
// The language text of a label, for a caption, an item or a message.
QString LabelText(const char* label);
