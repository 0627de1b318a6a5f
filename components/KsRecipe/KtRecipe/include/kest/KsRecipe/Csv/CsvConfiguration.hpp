// The configuration of the CSV recipe format: the recipe configuration of the section
// "kest.Recipe.Csv" and, in its group "Format", the decimal mark and the column
// separator (each taken only when exactly one character long).
#pragma once
#include "kest/KsRecipe/RecipeConfiguration.hpp"

namespace kest {
namespace KsRecipe {

constexpr const char* DEFAULT_DECIMAL_POINT = ",";
constexpr const char* DEFAULT_COLUMN_SEPARATOR = ";";
constexpr const char* CSV_CONFIG_SECTION = "kest.Recipe.Csv";

struct CsvConfiguration : RecipeConfiguration {
  // The base's keys, then the group "Format" (left again also when entering failed); 0.
  Status readFrom(IConfigReader& reader);

  char decimalMark = ',';
  char columnSeparator = ';';
};

}  // namespace KsRecipe
}  // namespace kest
