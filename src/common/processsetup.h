#pragma once

namespace fv {

// What every program of ours sets first, before Qt does any work: fv, fvctl and
// the test programs call it at the top of main.
void prepareProcess();

} // namespace fv
