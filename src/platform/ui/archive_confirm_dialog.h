#pragma once

#include "platform/ui/confirm_dialog.h"

// The question before a record leaves the active lists: "Archive this property?" with the record's
// name in double quotation marks and the reassurance that nothing is deleted; "Cancel" closes it
// with false, the secondary "Archive" with true.
class ArchiveConfirmDialog : public ConfirmDialog {
    Q_OBJECT
public:
    // `kind` names the record ("property", "unit", "tenant"); `name` is the record's own name.
    ArchiveConfirmDialog(const QString& kind, const QString& name, QWidget* parent = nullptr);
};
