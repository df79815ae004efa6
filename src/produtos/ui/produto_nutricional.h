// The product screen's page "Inf.Nutricionais": the nutrition facts table of
// the product, created and edited with the product and written at its save.
#pragma once

#include "produtos/nutricional.h"
#include "produtos/ui/pagina_produto.h"

#include <QHash>

class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;

namespace produtos {

class PaginaNutricional : public PaginaProduto {
    Q_OBJECT
public:
    explicit PaginaNutricional(QWidget* pai = nullptr);

    QFrame* capa;  // "Produto sem tabela de" / "informações nutricionais."
    QPushButton* bcriar;
    QWidget* tabela;
    QLineEdit* eporcao;
    QComboBox* quantidade(const QString& coluna) const { return quantidades_.value(coluna); }
    QLineEdit* vd(const QString& coluna) const { return vds_.value(coluna); }

    void carregar(const Produto& p) override;
    void editar(bool editando) override;
    void pendentes(QList<EscritaProduto>& escritas) const override;
    void descartar() override;

    void criar();

private:
    void mostrar();
    bool pendente() const { return novo_ || alterada_; }

    QHash<QString, QComboBox*> quantidades_;
    QHash<QString, QLineEdit*> vds_;
    QString codigo_;
    std::optional<InfNutricional> linha_;
    bool novo_ = false;
    bool alterada_ = false;
    bool preenchendo_ = false;
};

}  // namespace produtos
