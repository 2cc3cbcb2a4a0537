// Date and time pickers edited as a user expects after a click: the click selects the section under the caret,
// so digits typed next replace it. A picker otherwise drops digits typed into a full section until the section
// is selected by a double-click.
#pragma once

class QDateTimeEdit;

// Once for each picker; the picker owns what it installs.
void EditSectionOnClick(QDateTimeEdit* picker);
