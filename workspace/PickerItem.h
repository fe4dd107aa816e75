#pragma once

#include <QComboBox>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

// One entry of a picker: the text shown and the value it stands for. A picker selects the
// entry whose tag equals its selection; with includeOptional the tag also stands for the
// optional form of its value, so a picker over an optional selection finds it.
template <typename T> struct PickerItem {
    QString text;
    T tag;
    bool includeOptional = true;

    bool matches(const T &selection) const { return tag == selection; }
    bool matches(const std::optional<T> &selection) const
    {
        return includeOptional && selection.has_value() && tag == *selection;
    }
};

// The tagging step every picker entry shares.
template <typename T> PickerItem<T> taggedItem(QString text, T value, bool includeOptional)
{
    return {std::move(text), std::move(value), includeOptional};
}

// One item per value, in order, each made by make.
template <typename T, typename F> QList<PickerItem<T>> pickerItems(const QList<T> &values, F make)
{
    QList<PickerItem<T>> items;
    for (const T &value : values)
        items << make(value);
    return items;
}

// Fills picker with items and selects the first one matching selection (none when nothing
// matches). Emits no signal, so refilling never reads as the user's choice.
template <typename T, typename S>
void fillPicker(QComboBox *picker, const QList<PickerItem<T>> &items, const S &selection)
{
    const QSignalBlocker blocker(picker);
    picker->clear();
    int selected = -1;
    for (const PickerItem<T> &item : items) {
        if (selected < 0 && item.matches(selection))
            selected = picker->count();
        picker->addItem(item.text, QVariant::fromValue(item.tag));
    }
    picker->setCurrentIndex(selected);
}

// The tag of the picker's entry at index.
template <typename T> std::optional<T> pickerTag(const QComboBox *picker, int index)
{
    const QVariant data = picker->itemData(index);
    if (index < 0 || index >= picker->count() || !data.canConvert<T>())
        return std::nullopt;
    return data.value<T>();
}
