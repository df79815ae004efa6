// The base of the registration screens: the common buttons, the browse and
// edit states with their keys, the focus colour and Enter to the next field,
// masks applied when a field is left, the supervisor release before a delete
// and the give-back of a cancelled new code.
#pragma once

#include <QDialog>
#include <QHash>
#include <QPalette>
#include <QString>
#include <functional>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace core {

enum class EstadoCadastro { Navegando, Incluindo, Editando };

class TelaCadastro : public QDialog {
    Q_OBJECT
public:
    QPushButton *bincluir, *balterar, *bexcluir, *blocalizar, *bfechar;
    QPushButton *bgravar, *bcancelar;
    QWidget* pbotoes;  // the browse bar
    QWidget* pgravar;  // "F2 | Gravar" / "ESC | Cancelar", over the browse bar while editing

    EstadoCadastro estado() const { return estado_; }
    bool editando() const { return estado_ != EstadoCadastro::Navegando; }
    // The code drawn by the insert in progress; empty otherwise.
    const QString& codigoNovo() const { return codigoNovo_; }
    // The orders the screen lays otherwise than reading order (ordemPropria).
    const QList<QList<QWidget*>>& ordensProprias() const { return ordensProprias_; }

    void incluir();
    void alterar();
    void gravar();
    void cancelar();
    void excluir();
    void localizar();
    void reject() override;
    ~TelaCadastro() override;

protected:
    // chaveCodigo: the counter new records draw from ("000007"); empty when
    // the screen draws none.
    TelaCadastro(const QString& chaveCodigo, QWidget* pai = nullptr);

    QVBoxLayout* corpo;          // the screen's own controls go here
    QHBoxLayout* barraBotoes;    // more browse buttons may be inserted here

    // What each command does on the screen's record. The start hooks answer
    // false to stay in browse; aoGravar answers false to stay editing. A
    // core::Erro or db::Erro thrown by a hook is shown and changes no state.
    virtual bool aoIncluir() = 0;
    virtual bool aoAlterar() = 0;
    virtual bool aoGravar() = 0;
    virtual void aoCancelar() = 0;
    virtual void aoExcluir() = 0;
    virtual void aoLocalizar() = 0;
    // A save refused by RegistroAlterado: shows the row as it now is.
    virtual void aoRecarregar() { aoCancelar(); }
    // Locks or unlocks the screen's panels for the new state.
    virtual void aplicarEstado(EstadoCadastro estado) = 0;
    // A field was entered or left (left: after its mask) while editing.
    virtual void aoEntrarCampo(QWidget*) {}
    virtual void aoSairCampo(QWidget*) {}
    // Keys of the screen's own (pages, reports); true when handled.
    virtual bool teclaPropria(QKeyEvent*) { return false; }

    // Draws the next code of the screen's counter and keeps it for a cancel.
    QString sortearCodigo();
    // The code the insert in progress drew by other means, for a cancel.
    void definirCodigoNovo(const QString& codigo) { codigoNovo_ = codigo; }
    // The release asked before every delete; no operation asks none.
    void definirExclusao(const QString& operacao, int nivel);
    // A supervisor's release; refused shows "Acesso não permitido!".
    bool liberarSupervisor(const QString& operacao, int nivel);

    // Focus colour and Enter to the next field for every input under raiz
    // (memos keep their Enter).
    void prepararCampos(QWidget* raiz);
    // Leaving the field non-empty and without `formatado` lays it into the mask.
    void mascaraAoSair(QLineEdit* campo, const QString& mascara, QChar formatado);
    // Fields the screen's rules order otherwise than reading order (a price
    // table read column by column): kept in this order after the reading order
    // is laid when the screen first shows.
    void ordemPropria(const QList<QWidget*>& campos);

    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    struct Mascara {
        QString mascara;
        QChar formatado;
    };
    void definirEstado(EstadoCadastro estado);
    bool executar(const std::function<bool()>& passo);
    // What an edit writes in the main connection's standing transaction is
    // kept under a savepoint, undone on every way out of the edit.
    void marcarPendencias();
    void desfazerPendencias();

    QString chaveCodigo_, codigoNovo_;
    QString operacaoExclusao_;
    QString pontoSalvamento_;
    int nivelExclusao_ = 0;
    EstadoCadastro estado_ = EstadoCadastro::Navegando;
    QHash<QObject*, Mascara> mascaras_;
    QHash<QObject*, QPalette> paletas_;
    QList<QList<QWidget*>> ordensProprias_;
    bool tabulacaoOrdenada_ = false;
};

}  // namespace core
