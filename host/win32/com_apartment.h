#pragma once

// COM for the calling thread as a single-threaded apartment, for the object's lifetime.
class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    // Whether COM was initialised here (and is released by the destructor).
    bool initialised() const { return _initialised; }

private:
    bool _initialised = false;
};
