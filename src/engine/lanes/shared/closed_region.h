// No lane target's region is open: none of the macros that a target's begin.h defines is left
// defined. Included by every begin.h before it defines them, so that a region opens only after
// the one before it has closed, and by every end.h after it has undefined them, so that an end
// that forgets one stops the build. Internal to the lanes. No include guard.
#ifdef TUMBRIL_LANES_TARGET
#error "TUMBRIL_LANES_TARGET is defined: a lane target's region is open, or its end.h left it"
#endif
#ifdef TUMBRIL_LANES_NAME
#error "TUMBRIL_LANES_NAME is defined: a lane target's region is open, or its end.h left it"
#endif
#ifdef TUMBRIL_LANES_KERNEL
#error "TUMBRIL_LANES_KERNEL is defined: a lane target's region is open, or its end.h left it"
#endif
#ifdef TUMBRIL_LANES_INLINE
#error "TUMBRIL_LANES_INLINE is defined: a lane target's region is open, or its end.h left it"
#endif
#ifdef TUMBRIL_LANES_LOOP
#error "TUMBRIL_LANES_LOOP is defined: a lane target's region is open, or its end.h left it"
#endif
#ifdef TUMBRIL_AVX512_TARGET
#error "TUMBRIL_AVX512_TARGET is defined: a lane target's region is open, or its end.h left it"
#endif
