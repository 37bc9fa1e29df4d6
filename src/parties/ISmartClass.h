#pragma once

#include <QtGlobal>

#include <utility>

// The intrusive reference count of the model objects that several owners hold at once
// (issuers, customers, wares, and the document model's items, item lists and headers).
// Whoever constructs an object holds its first reference; every further holder adds its
// own and releases it exactly once.
class ISmartClass
{
public:
    ISmartClass() = default;
    // A copy is a new object with a count of its own.
    ISmartClass(const ISmartClass &) {}
    ISmartClass &operator=(const ISmartClass &) { return *this; }
    virtual ~ISmartClass() = default;

    void addRef() { ++m_referenceCount; }
    // Deletes the object when the last reference goes.
    void release()
    {
        if (--m_referenceCount == 0)
            delete this;
    }
    quint16 referenceCount() const { return m_referenceCount; }

private:
    quint16 m_referenceCount = 1;
};

// Holds one reference of a counted object and releases it when it goes.
template<class T>
class SmartRef
{
public:
    SmartRef() = default;
    // Takes over a reference the caller already holds (a fresh object's first one).
    static SmartRef adopt(T *object)
    {
        SmartRef ref;
        ref.m_object = object;
        return ref;
    }
    // Adds a reference of its own.
    static SmartRef share(T *object)
    {
        if (object)
            object->addRef();
        return adopt(object);
    }
    SmartRef(const SmartRef &other)
        : m_object(other.m_object)
    {
        if (m_object)
            m_object->addRef();
    }
    SmartRef(SmartRef &&other) noexcept
        : m_object(std::exchange(other.m_object, nullptr))
    {}
    SmartRef &operator=(SmartRef other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~SmartRef()
    {
        if (m_object)
            m_object->release();
    }
    T *get() const { return m_object; }
    T *operator->() const { return m_object; }
    T &operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T *m_object = nullptr;
};
