// What every small controller the studio routes to shares: its own `changed`, raised only by real
// changes (a text field assigned the text it holds stays quiet), and `commandRan`, which comes just
// before the `changed` of a command so that StudioMenu's change counter rises with it. Main thread.
#pragma once

#include "Controllers/FieldChange.hpp"

#include <QObject>

#include <string>
#include <utility>

namespace ostrel {

class StudioConcern : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void changed();
    void commandRan();

protected:
    // A command ran: the counter rises and views redraw.
    void bump()
    {
        emit commandRan();
        emit changed();
    }
    template<typename T>
    void assign(T& field, T value)
    {
        if (changeField(field, std::move(value)))
            emit changed();
    }
    void setText(std::string& field, std::string text) { assign(field, std::move(text)); }
};

} // namespace ostrel
