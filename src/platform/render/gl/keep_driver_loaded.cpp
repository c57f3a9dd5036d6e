// Unloading the graphics driver orphans what its globals point to, which the leak check would report as ours.
#if __has_feature(address_sanitizer)
extern "C" int dlclose(void*) { return 0; }
#endif
