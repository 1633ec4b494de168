// Where a helper below the windows sends a message for the user.
//
// The helpers of this folder may be asked to tell the user about a failure
// (a missing path, a file whose read-only flag cannot be cleared, no room for
// a temporary file).  They never open a box themselves: the caller passes a
// sink, the programs pass one that shows a message box with the program
// title, and tests pass a fake that records the texts.  A null sink means
// "no message".
#pragma once

#include <QString>

namespace tamso {

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // A warning (exclamation icon).  The window implementation first sets a
    // busy pointer back to the arrow, so the user can answer the box.
    virtual void ShowWarning(const QString &text) = 0;
    // An error (critical icon).
    virtual void ShowError(const QString &text) = 0;
};

} // namespace tamso
