// Spreadsheet output of a report: its datasets written to an .xlsx file.
#pragma once

#include "platform/relatorio.h"

#include <QString>
#include <vector>

namespace platform {

// One sheet per dataset, named after it: a first row with the field names,
// then one row per record; numbers stay numbers and dates are dates, the rest
// is text. A file that cannot be written raises ErroRelatorio with the reason,
// and no partial file is left behind (an earlier file of that name is kept).
void gravarPlanilha(const QString& caminho, const std::vector<Dataset>& datasets);

}  // namespace platform
