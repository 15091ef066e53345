#pragma once

#include <QString>

// The key of one submission of a write: a dialog or page makes it once and hands it with every try
// of the same submission to the repository, which sends it to the back end as the id of the row
// the write books. A try sent again after its answer was lost (by the user, or by the network
// layer on its own) is then answered with that row instead of booking another; the back end
// refuses a key that was booked with other values.
QString newRequestKey();
