// The recordings' figures (section 8 of saltburst-bench).
#pragma once

namespace bench {

// Prints the size of a five-minute recording, the cost of recording per frame, the time to verify one
// and what each way of starting a recording costs, each beside its peer.
void recordings_section();

}  // namespace bench
