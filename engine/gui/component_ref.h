#pragma once
// A pointer to a component that becomes null by itself when the component is destroyed. The game
// object's focus, hover, capture, pressed, modal and key-receiver pointers and the saved focus
// and saved modal of a modal component are such references, so none of them can dangle.
class GComponent;

class GComponentRef {
public:
    GComponentRef() = default;
    explicit GComponentRef(GComponent* target) { Attach(target); }
    GComponentRef(const GComponentRef& other) { Attach(other.target_); }
    GComponentRef& operator=(const GComponentRef& other) {
        Set(other.target_);
        return *this;
    }
    GComponentRef& operator=(GComponent* target) {
        Set(target);
        return *this;
    }
    ~GComponentRef() { Detach(); }

    void Set(GComponent* target);
    GComponent* Get() const { return target_; }
    operator GComponent*() const { return target_; }
    GComponent* operator->() const { return target_; }

private:
    friend class GComponent;
    void Attach(GComponent* target);
    void Detach();

    GComponent* target_ = nullptr;
    GComponentRef* previous_ = nullptr;
    GComponentRef* next_ = nullptr;
};
