#include "com_apartment.h"

#include <objbase.h>

ComApartment::ComApartment() {
    _initialised = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

ComApartment::~ComApartment() {
    if (_initialised)
        CoUninitialize();
}
