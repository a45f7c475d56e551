#pragma once

#include "tsvl/reporting/diagram/Shape.h"

namespace tsvl::reporting {

/// Lets chained setters return the concrete shape.
template<class Derived>
class ShapeBase : public Shape {
public:
    using Shape::Shape;

protected:
    Derived& self() { return static_cast<Derived&>(*this); }
};

template<class Derived>
class StyledShapeBase : public ShapeBase<Derived> {
public:
    StyledShapeBase(Canvas* canvas, std::string cssClass)
        : ShapeBase<Derived>(canvas), m_cssClass(std::move(cssClass)) {}

    std::string m_cssClass;
};

template<class Derived>
class NamedShapeBase : public StyledShapeBase<Derived> {
public:
    using StyledShapeBase<Derived>::StyledShapeBase;

    /// Plain text; the shape grows to hold it.
    virtual void setName(std::string name) {
        m_name = std::move(name);
        this->setMinSize(10 * float(m_name.size()), 20);
    }

    Derived& name(std::string name) {
        setName(std::move(name));
        return this->self();
    }

    std::string m_name;
};

/// A rectangle around its children, invisible unless it gets another class.
class Group : public StyledShapeBase<Group> {
public:
    explicit Group(Canvas* canvas) : StyledShapeBase(canvas, "bd_group") {}

    void writeSvg(std::ostream& stream) const override;
};

/// A rectangle with its name in the middle or, when it has children, in a title bar.
class Block : public NamedShapeBase<Block> {
public:
    explicit Block(Canvas* canvas);

    void setName(std::string name) override;
    void writeSvg(std::ostream& stream) const override;
};

/// A box with a clock triangle. It draws no children.
class Register : public NamedShapeBase<Register> {
public:
    explicit Register(Canvas* canvas);

    void writeSvg(std::ostream& stream) const override;
};

class Multiplexer : public StyledShapeBase<Multiplexer> {
public:
    Multiplexer(Canvas* canvas, Side orientation);

    void writeSvg(std::ostream& stream) const override;

    Side m_orientation; ///< The narrow side, where the output is.
};

/// A circle. It draws no children.
class Pin : public StyledShapeBase<Pin> {
public:
    explicit Pin(Canvas* canvas);

    void setMinSize(float width, float height) override;
    [[nodiscard]] Point getAnchor(Side side, Fraction fraction) const override;
    void writeSvg(std::ostream& stream) const override;
};

/// An invisible point at which connections meet or branch.
class ConnectionRouting : public ShapeBase<ConnectionRouting> {
public:
    explicit ConnectionRouting(Canvas* canvas) : ShapeBase(canvas) { m_minSize = {0, 0}; }

    void writeSvg(std::ostream&) const override {}
};

} // namespace tsvl::reporting
