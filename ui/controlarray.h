#pragma once
#include <QObject>
#include <map>

namespace nimbra::ui {

// Controls sharing one name, addressed by index (which need not be contiguous);
// connected events carry the element's index.
template <class T>
class ControlArray {
public:
    void add(int index, T* control) { m_items[index] = control; }
    // nullptr when the array has no such element.
    T* at(int index) const
    {
        auto it = m_items.find(index);
        return it == m_items.end() ? nullptr : it->second;
    }
    T* operator[](int index) const { return at(index); }
    bool contains(int index) const { return m_items.count(index) != 0; }
    int size() const { return int(m_items.size()); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

    template <class Signal, class Handler>
    void connectEach(QObject* context, Signal signal, Handler handler) const
    {
        for (const auto& [index, control] : m_items) {
            const int i = index;
            QObject::connect(control, signal, context, [handler, i] { handler(i); });
        }
    }

    template <class F>
    void forEach(F f) const
    {
        for (const auto& [index, control] : m_items)
            f(index, control);
    }

private:
    std::map<int, T*> m_items;
};

} // namespace nimbra::ui
