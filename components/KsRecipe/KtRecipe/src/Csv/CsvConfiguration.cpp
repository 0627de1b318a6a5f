// Reading the CSV format's configuration.
#include "kest/KsRecipe/Csv/CsvConfiguration.hpp"
#include <cstring>

namespace kest {
namespace KsRecipe {

Status CsvConfiguration::readFrom(IConfigReader& reader) {
  RecipeConfiguration::readFrom(reader);
  if (reader.enterGroup("Format") >= 0) {
    const char* mark = reader.property("DecimalMark").getText(DEFAULT_DECIMAL_POINT);
    if (mark && std::strlen(mark) == 1) decimalMark = mark[0];
    const char* separator = reader.property("ColumnSeparator").getText(DEFAULT_COLUMN_SEPARATOR);
    if (separator && std::strlen(separator) == 1) columnSeparator = separator[0];
  }
  reader.leaveGroup();
  return 0;
}

}  // namespace KsRecipe
}  // namespace kest
