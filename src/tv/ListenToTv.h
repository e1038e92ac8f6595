#pragma once

#include "catalogue/Station.h"

#include <optional>
#include <vector>

namespace kes {

class StationTable;

// Listen-to-TV mode: while it is on, selecting a TV row whose web address is
// an HLS list turns that row into an audio station in memory (the selection
// handling does the rewrite). Turning the mode off puts back the table as it
// was when the mode was turned on, so none of those rewrites (nor any other
// change made meanwhile) stays.
class ListenToTv {
public:
    bool isOn() const { return m_snapshot.has_value(); }
    // Takes the snapshot of the table's data.
    void turnOn(const StationTable &table);
    // Puts the snapshot back, saves rd.cds and loads it again. False when
    // the file could not be written (the data in memory are restored anyway).
    bool turnOff(StationTable &table);

private:
    std::optional<std::vector<Station>> m_snapshot;
};

} // namespace kes
