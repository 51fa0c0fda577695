/*
 * Collects an element's name and attributes in the shared TagWriter and writes them as one line
 * into its file, after which the next element can be built.
 */
#include "data/tag_writer.h"

#include <string>

#include "engine/base/error_sink.h"

TAG_WRITER TagWriter;

namespace {

String Spaced(const String& text) { return text.ReplaceAll(String(" "), String("__")); }

}  // namespace

void InitTagWriter() { TagWriter = TAG_WRITER(); }

// Resetting the state clears the file pointer, so a second call does not close the file again.
void FreeTagWriter() {
    if (TagWriter.file) std::fclose(TagWriter.file);
    TagWriter = TAG_WRITER();
}

void SetTagName(const String& name) { TagWriter.name = Spaced(name); }

bool AddTagAttribute(const String& name, const String& value) {
    if (TagWriter.attributeCount >= kMaxTagAttributes) {
        kl::ReportErrorLine((std::string("Too many attributes for the element ") + TagWriter.name.c_str()).c_str());
        return false;
    }
    String* slot = TagWriter.attributes[TagWriter.attributeCount++];
    slot[0] = Spaced(name);
    slot[1] = Spaced(value);
    return true;
}

void WriteTagIndent() {
    if (!TagWriter.file) return;
    std::fputs("\r\n", TagWriter.file);
    for (int i = 0; i < TagWriter.depth; ++i) std::fputc('\t', TagWriter.file);
}

// At depth 1, name "a b" with attribute x = 1 gives CR LF, a tab and <a__b x="1"/>. Without a file
// the attributes stay collected.
bool WriteTag() {
    if (!TagWriter.file) return false;
    WriteTagIndent();
    std::string element = "<";
    element += TagWriter.name.view();
    for (int i = 0; i < TagWriter.attributeCount; ++i) {
        element += ' ';
        element += TagWriter.attributes[i][0].view();
        element += "=\"";
        element += TagWriter.attributes[i][1].view();
        element += '"';
    }
    element += "/>";
    std::fwrite(element.data(), 1, element.size(), TagWriter.file);
    // Resetting the count is enough; AddTagAttribute overwrites the old strings.
    TagWriter.attributeCount = 0;
    return true;
}
