// Archives made to cost a reader far more than their size.
#pragma once

#include <QByteArray>

namespace tamso::testing {

// A 7-Zip header of a few bytes that claims 99,999,999 files: listing it in
// process asks for gigabytes and takes many seconds.
QByteArray BuildHostileSevenZip();

} // namespace tamso::testing
