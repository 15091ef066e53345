#pragma once

class QComboBox;

// Assistive technology chooses an entry of a drop-down's list by selecting it through its cell's
// toggle action. That moves neither the list's current entry nor runs what a click on the entry
// runs: this makes such a selection do what the click does.
namespace AccessibleSelection {

// The entry selected in the drop-down's list is chosen as a click chooses it: the box shows it, the
// list closes, and the box reports it activated.
void chooseInDropDown(QComboBox* box);

} // namespace AccessibleSelection
