// The table of key cases as the page's browser tests take them: every row the page's
// translator runs, as the KeyboardEvent a browser dispatches for it, and whether the page
// keeps the press from the browser (it queues a key) or leaves it to the browser. The
// rows only the page holds are the browser's own shortcuts.
//
//   page_key_cases_json FILE
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "key_cases.hpp"

namespace {

// A JSON string: the table's texts are UTF-8; quotes, backslashes and control
// characters are escaped.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + '"';
}

const char* boolean(bool value) { return value ? "true" : "false"; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: page_key_cases_json FILE\n";
    return 2;
  }
  using namespace key_cases;
  std::ofstream out(argv[1]);
  out << "[\n";
  bool first = true;
  for (const KeyCase& c : all()) {
    if ((c.hosts & kPage) == 0) continue;
    // `"name": value`, the first of an object after its brace.
    const auto member = [](std::string_view name, const std::string& value, bool opens = false) {
      return std::string(opens ? "{" : ", ") + quoted(name) + ": " + value;
    };
    const auto flag = [&](std::string_view name, bool value, bool opens = false) {
      return member(name, boolean(value), opens);
    };
    out << (first ? "  " : ",\n  ") << member("what", quoted(c.what), true)
        << member("layout", quoted(c.layout))
        // The left Alt is held down before the press: the page makes Alt combinations of
        // it alone (a right Alt is AltGr on many layouts).
        << flag("leftAltHeld", (c.modifiers & kLeftAlt) != 0)
        << member("init", member("key", quoted(c.key), true) + member("code", quoted(c.code)) +
                              flag("ctrlKey", (c.modifiers & kCtrl) != 0) +
                              flag("altKey", (c.modifiers & (kLeftAlt | kAltGr)) != 0) +
                              flag("shiftKey", (c.modifiers & kShift) != 0) +
                              flag("metaKey", (c.modifiers & kMeta) != 0) + "}")
        << flag("keptFromBrowser", !c.expected.empty()) << flag("browserShortcut", c.hosts == kPage)
        << "}";
    first = false;
  }
  out << "\n]\n";
  return out ? 0 : 1;
}
