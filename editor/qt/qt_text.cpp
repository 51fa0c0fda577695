/*
 * Converts text between code page 1251 and QString, passing through UTF-8 both ways, and fetches
 * label texts from the language table along the same path.
 */
#include "editor/qt/qt_text.h"

#include "engine/base/cp1251.h"
#include "engine/text/language_texts.h"

QString ToQt(std::string_view cp1251) {
    const std::string utf8 = kl::Cp1251ToUtf8(cp1251);
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

std::string FromQt(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return kl::Utf8ToCp1251(std::string_view(utf8.constData(), size_t(utf8.size())));
}

QString LabelText(const char* label) { return ToQt(GetLanguageTexts()->GetText(label)); }
