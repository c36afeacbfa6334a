// Stops a shared loop header included outside a lane target's region: each is compiled once
// per target, inside the target's namespace, under the attributes that the target's begin.h
// defines (lanes/<target>/begin.h .. end.h). Internal to the lanes. No include guard.
#ifndef TUMBRIL_LANES_TARGET
#error "a shared loop header of the lanes outside a target's region (lanes/<target>/begin.h)"
#endif
