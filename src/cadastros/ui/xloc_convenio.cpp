#include "cadastros/ui/xloc_convenio.h"

#include "cadastros/localizar.h"

#include <QTableView>

namespace cadastros {

Tfrmxloc_convenio::Tfrmxloc_convenio(QWidget* pai)
    : core::DialogoLocalizar(buscaConvenio(), QStringLiteral("CONVENIO | Localizar"), pai) {
    setObjectName(QStringLiteral("frmxloc_convenio"));
    // the names are long: the grid gives them the room
    connect(modelo, &QAbstractItemModel::modelReset, this, [this] {
        grade->setColumnWidth(0, 80);
        grade->setColumnWidth(1, 420);
        grade->setColumnWidth(2, 170);
    });
}

}  // namespace cadastros
