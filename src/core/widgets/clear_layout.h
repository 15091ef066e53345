#pragma once

class QLayout;

// Empties a layout: its widgets leave their parent at once (so they are no longer its children and
// no longer shown) and are deleted later; nested layouts are emptied and deleted.
void clearLayout(QLayout* layout);
