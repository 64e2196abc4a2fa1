import QtQuick 2.10

// Material's elevation effect for the software scene graph: the control's
// background as it is, without a shadow. The properties are the ones the
// Material style sets.
Item {
    id: effect

    property var source
    property int elevation: 0
    property bool fullWidth: false
    property bool fullHeight: false

    ShaderEffectSource {
        x: (parent.width - width) / 2
        y: (parent.height - height) / 2
        width: sourceItem ? sourceItem.width : 0
        height: sourceItem ? sourceItem.height : 0
        sourceItem: effect.source ? effect.source.sourceItem : null
    }
}
