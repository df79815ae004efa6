// Tfrmusuario, "USUÁRIOS | Gerenciamento": users with level, salesman, default desk and function rights.
#pragma once

#include "core/usuarios.h"

#include <QDialog>
#include <optional>

class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace core {

// The desk lookup: the desks of c000045; the chosen code, none when closed.
std::optional<QString> escolherCaixa(db::Conexao& conexao, QWidget* pai);

class Tfrmusuario : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmusuario(QWidget* pai = nullptr);

    QTableWidget* lista;
    QWidget* pficha;
    QWidget* pgravar;
    QLineEdit *ecodigo, *eusuario, *esenha, *enivel, *ecodvendedor, *evendedor, *ecod_caixa;
    QTableWidget* direitos;
    QPushButton *blocvendedor, *bloccaixa;  // lookups beside "Vendedor:" and "Caixa Pad:"
    QPushButton *bincluir, *balterar, *bexcluir, *bsair, *bsimtodos, *bgravar, *bcancelar;

    void incluir();
    void alterar();
    void gravar();
    void cancelar();
    void excluir();
    void simTodos();
    // Leaving "Vendedor:" and "Caixa Pad:" while including or changing.
    void sairVendedor();
    void sairCaixa();
    void localizarVendedor();

    // Every way out (Esc, "Sair", the close button) drops what an unsaved
    // include or change left in the main connection's transaction.
    void done(int resultado) override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void carregarLista(const QString& manter = {});
    void mostrarAtual();
    void carregarDireitos();
    void editar(bool sim);
    bool saindo_ = false;  // a lookup opened on leaving a field moves the focus again
    bool editando_ = false;
    bool novo_ = false;
    std::optional<core::Usuario> lido_;  // the row shown, to refuse a save over another's change
};

}  // namespace core
