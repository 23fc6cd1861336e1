#include "support/backend_texts.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace qm::test {

const Json& backend_text_rows() {
  static const Json rows = [] {
    std::ifstream in(std::string(QM_TEST_DATA) + "/backend_texts.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto doc = json::parse(text.str());
    if (!doc || !doc->contains("texts")) {
      ADD_FAILURE() << "tests/data/backend_texts.json is missing or does not parse";
      return Json::array();
    }
    return doc->at("texts");
  }();
  return rows;
}

const std::string& backend_text(std::string_view key) {
  static const std::map<std::string, std::string, std::less<>> by_key = [] {
    std::map<std::string, std::string, std::less<>> out;
    for (const auto& row : backend_text_rows()) {
      out[row.at("key").get<std::string>()] = row.at("text").get<std::string>();
    }
    return out;
  }();
  static const std::string none;
  auto it = by_key.find(key);
  if (it == by_key.end()) {
    ADD_FAILURE() << "tests/data/backend_texts.json has no row " << key;
    return none;
  }
  return it->second;
}

}  // namespace qm::test
