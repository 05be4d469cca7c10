#pragma once
// The one call made where each save to the data directory has finished (the profile, the
// key-value stores, the purchase ledger, the notifications). In the web build the data directory
// is a copy in memory of the browser's storage: this writes it back, so a reload or a closed tab
// keeps what was saved. Elsewhere the files are already on disk and it does nothing.
namespace pellavo {

void flush_saves();

}  // namespace pellavo
