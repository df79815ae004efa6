// The owning, ordered list every collection of the document tree is: items live until the list frees them.
#pragma once

#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

namespace nfe {

// Assign as a whole-object copy, for the classes of the tree whose copy is their plain value copy.
template <class T>
struct Atribuivel {
    void Assign(const T& Source) { static_cast<T&>(*this) = Source; }
};

// Items are held by pointer, so a reference from New stays valid while others are added; copying the list
// copies its items, never shares them.
template <class T>
class Colecao {
public:
    Colecao() = default;
    Colecao(const Colecao& o) { copiar(o); }
    Colecao& operator=(const Colecao& o) {
        if (this != &o) {
            itens_.clear();
            copiar(o);
        }
        return *this;
    }
    Colecao(Colecao&&) noexcept = default;
    Colecao& operator=(Colecao&&) noexcept = default;

    T& New() {
        itens_.push_back(std::make_unique<T>());
        return *itens_.back();
    }
    T& Add() { return New(); }
    // An index outside 0..Count-1 raises std::out_of_range.
    T& Items(int Index) { return *itens_.at(posicao(Index)); }
    const T& Items(int Index) const { return *itens_.at(posicao(Index)); }
    T& operator[](int Index) { return Items(Index); }
    const T& operator[](int Index) const { return Items(Index); }
    // Puts a copy of the given item at that position, freeing the one that was there.
    void SetItem(int Index, const T& Value) { itens_.at(posicao(Index)) = std::make_unique<T>(Value); }
    int Count() const { return static_cast<int>(itens_.size()); }
    void Clear() { itens_.clear(); }
    void Assign(const Colecao& Source) { *this = Source; }

private:
    static std::size_t posicao(int Index) {
        if (Index < 0)
            throw std::out_of_range("List index out of bounds (" + std::to_string(Index) + ")");
        return static_cast<std::size_t>(Index);
    }
    void copiar(const Colecao& o) {
        itens_.reserve(o.itens_.size());
        for (const auto& i : o.itens_)
            itens_.push_back(std::make_unique<T>(*i));
    }
    std::vector<std::unique_ptr<T>> itens_;
};

}  // namespace nfe
