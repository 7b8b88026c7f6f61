// Prints the calculator's shared cases (tests/cases/calculator_cases.h) as
// JSON for the browser tests, so that the page is checked against the same
// table as every other front end:
//   {"controls": [{"id", "kind", "text", "x", "y", "cx", "cy", "style"}],
//    "tabOrder": [id, ...],
//    "commandCases": [{"name", "before": {id: text}, "steps": [{"command",
//                      "want": {id: text}}]}]}
#include <cstdio>
#include <string>

#include "calculator_cases.h"
#include "web/json_text.h"

namespace {

using namespace tovel::cases;
using tovel::web::AppendJsonString;

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::kLabel:
      return "label";
    case Kind::kEdit:
      return "edit";
    case Kind::kButton:
      return "button";
  }
  return "";
}

const char* CommandName(Command command) {
  return command == Command::kPayment     ? "payment"
         : command == Command::kPrincipal ? "principal"
                                          : "none";
}

void AppendFields(std::string& out, const Fields& fields) {
  out += '{';
  for (const FieldId& field : kFieldIds) {
    if (out.back() != '{') {
      out += ',';
    }
    out += '"' + std::to_string(field.id) + "\":";
    AppendJsonString(out, fields.*field.text);
  }
  out += '}';
}

}  // namespace

int main() {
  std::string out = "{\"controls\":[";
  for (const Control& control : kControls) {
    if (out.back() != '[') {
      out += ',';
    }
    out += "{\"id\":" + std::to_string(control.id) + ",\"kind\":\"" + KindName(control.kind) +
           "\",\"text\":";
    AppendJsonString(out, control.text);
    out += ",\"x\":" + std::to_string(control.x) + ",\"y\":" + std::to_string(control.y) +
           ",\"cx\":" + std::to_string(control.cx) + ",\"cy\":" + std::to_string(control.cy) +
           ",\"style\":" + std::to_string(control.style) + '}';
  }
  out += "],\"tabOrder\":[";
  for (const int32_t id : kTabOrder) {
    if (out.back() != '[') {
      out += ',';
    }
    out += std::to_string(id);
  }
  out += "],\"commandCases\":[";
  for (const CommandCase& c : kCommandCases) {
    if (out.back() != '[') {
      out += ',';
    }
    out += "{\"name\":";
    AppendJsonString(out, c.name);
    out += ",\"before\":";
    AppendFields(out, c.before);
    out += ",\"steps\":[";
    for (const Step* step : {&c.first, &c.then}) {
      if (step->command == Command::kNone) {
        continue;
      }
      if (out.back() != '[') {
        out += ',';
      }
      out += "{\"command\":\"" + std::string(CommandName(step->command)) + "\",\"want\":";
      AppendFields(out, step->want);
      out += '}';
    }
    out += "]}";
  }
  out += "]}\n";
  std::fputs(out.c_str(), stdout);
  return std::ferror(stdout) ? 1 : 0;
}
