// Tfrmxloc_cliente, " CLIENTE | Localizar": picks a client; the most used lookup.
#pragma once

#include "core/ui/localizar.h"

class QFormLayout;
class QLabel;

namespace cadastros {

class Tfrmxloc_cliente : public core::DialogoLocalizar {
    Q_OBJECT
public:
    explicit Tfrmxloc_cliente(QWidget* pai = nullptr);
    QPushButton* bcadastrar;

protected:
    void linhaMudou(int linha) override;

private:
    std::vector<std::pair<QString, QLabel*>> painel_;
};

}  // namespace cadastros
