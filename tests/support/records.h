// A history record compared field by field, as the tests of the history store and its journal do.
#pragma once

#include "client/services/objects.h"

namespace chtest {

// Field-by-field comparison, contacts and their numbers and presence included (gtest expectations).
void expectSame(const client::HistoryRecord& want, const client::HistoryRecord& got);

}  // namespace chtest
