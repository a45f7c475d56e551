#pragma once

#include "tsvl/frontend/BVec.h"
#include "tsvl/frontend/Bit.h"
#include "tsvl/frontend/CompoundVisitor.h"

#include <concepts>
#include <iterator>
#include <stdexcept>
#include <tuple>
#include <typeinfo>
#include <utility>

/// Makes a structure a compound. It lists the members in the order in which they are walked, and so packed:
///
///     struct Beat {
///         Bit valid;
///         BVec data;
///         size_t symbolWidth = 8;
///         TSVL_COMPOUND(valid, data, symbolWidth)
///     };
#define TSVL_COMPOUND(...)                                                                                             \
    static constexpr std::string_view compoundMemberNames() {                                                          \
        return #__VA_ARGS__;                                                                                           \
    }                                                                                                                  \
    auto compoundMembers() {                                                                                           \
        return std::tie(__VA_ARGS__);                                                                                  \
    }                                                                                                                  \
    auto compoundMembers() const {                                                                                     \
        return std::tie(__VA_ARGS__);                                                                                  \
    }

namespace tsvl {

namespace internal {

template<class T>
concept Elementary = std::derived_from<T, ElementarySignal>;

template<class T>
concept Structure = requires {
    T::compoundMemberNames();
};

template<class T>
concept Container = requires(T& container) {
    std::begin(container);
    std::size(container);
};

template<class T>
concept Tuple = !Container<T> && requires {
    std::tuple_size<T>::value;
};

template<class T>
consteval bool isCompound() {
    if constexpr (Elementary<T> || Structure<T> || Tuple<T>)
        return true;
    else if constexpr (Container<T>)
        return isCompound<std::remove_cvref_t<decltype(*std::begin(std::declval<T&>()))>>();
    else
        return false;
}

} // namespace internal

/// A Bit, a BVec, a structure with TSVL_COMPOUND, a tuple, or a container of compounds.
template<class T>
concept Compound = internal::isCompound<std::remove_cv_t<T>>();

/// Reports every member of `compound` to the visitor, in order. With a `source` of the same type the two are walked
/// in step, and the members that are no signals are copied from it; containers of signals must have equal sizes.
template<class T, class... Source>
void visitCompound(CompoundVisitor& visitor, T& compound, const Source&... source);

namespace internal {

/// The identifier at the start of the type's run-time name, which stands for an element of a tuple.
[[nodiscard]] std::string_view shortTypeName(const std::type_info& type);
/// Entry `index` of a comma-separated list.
[[nodiscard]] std::string_view memberName(std::string_view names, size_t index);

/// Spans and tuples of references don't hand their own constness on to their elements, so this does.
template<class Owner, class T, class... Source>
void visitMember(CompoundVisitor& visitor, std::string_view name, T&& member, const Source&... source) {
    visitor.enterName(name);
    if constexpr (std::is_const_v<Owner>)
        visitCompound(visitor, std::as_const(member));
    else
        visitCompound(visitor, member, source...);
    visitor.leaveName();
}

template<class Owner, size_t index = 0, class Members, class... Source>
void visitMembers(CompoundVisitor& visitor, Members&& members, const Source&... source) {
    if constexpr (index < std::tuple_size_v<std::remove_cvref_t<Members>>) {
        auto& member = std::get<index>(members);
        std::string_view name;
        if constexpr (Structure<Owner>)
            name = memberName(Owner::compoundMemberNames(), index);
        else
            name = shortTypeName(typeid(decltype(member)));
        visitMember<Owner>(visitor, name, member, std::get<index>(source)...);
        visitMembers<Owner, index + 1>(visitor, members, source...);
    }
}

template<class T, class... SourceIterator>
void visitElements(CompoundVisitor& visitor, T& container, SourceIterator... source) {
    for (size_t index = 0; auto&& element : container)
        visitMember<T>(visitor, std::to_string(index++), element, *source++...);
}

} // namespace internal

template<class T, class... Source>
void visitCompound(CompoundVisitor& visitor, T& compound, const Source&... source) {
    if constexpr (internal::Elementary<T>) {
        visitor.elementary(compound, source...);
    } else if constexpr (internal::Structure<T> || internal::Tuple<T>) {
        visitor.enterStruct();
        if constexpr (internal::Structure<T>)
            internal::visitMembers<T>(visitor, compound.compoundMembers(), source.compoundMembers()...);
        else
            internal::visitMembers<T>(visitor, compound, source...);
        visitor.leaveCompound();
    } else {
        if constexpr (!Compound<T>)
            ((compound = source), ...);
        if constexpr (internal::Container<T>) {
            if (((std::size(compound) != std::size(source)) || ...))
                throw std::runtime_error("visit compound container of unequal size");
            visitor.enterContainer();
            internal::visitElements(visitor, compound, std::begin(source)...);
            visitor.leaveCompound();
        }
    }
}

} // namespace tsvl
