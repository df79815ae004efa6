// Tfrmempresa, the company (store) registration, and the branch screens
// Tfrmfilial and Tfrmloc_filial.
#pragma once

#include "core/lojas.h"
#include "core/relatorios.h"
#include "core/ui/loc_filial.h"

#include <QDialog>
#include <QMap>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class QTableWidget;
class QRadioButton;

namespace core {

class Tfrmmodulo;

// The city lookup as the company screen uses it: the chosen city, its UF,
// municipality code and IBGE code; nullopt when nothing was chosen.
struct CidadeEscolhida {
    QString cidade, uf, codMunicipio, ibge;
};
std::optional<CidadeEscolhida> localizarCidadeEmpresa(QWidget* pai);
// The company lookup of "Localizar": the chosen store's code.
std::optional<QString> localizarEmpresa(QWidget* pai);

class Tfrmempresa : public QDialog {
    Q_OBJECT
public:
    // `multiloja`: the main window's mode; the screen then works on the main
    // file. `autentica` is the supervisor release the main window installs.
    Tfrmempresa(Tfrmmodulo& modulo, bool multiloja, FuncaoAutentica autentica, QWidget* pai = nullptr);

    QTabWidget* paginas;
    QWidget* pbotoes;
    QPushButton *bincluir, *balterar, *bexcluir, *bfechar, *bgravar, *bcancelar;
    QPushButton *bprimeiro, *banterior, *bproximo, *bultimo;
    QPushButton *blogo_incluir, *blogo_deletar, *bcidade, *bcidade_contador;
    QMap<QString, QWidget*> campos;  // by column
    bool limitado = false;
    // the pop-up menu while browsing and while editing
    QList<QAction*> acoesNavegacao, acoesEdicao;
    bool multiloja = false;  // set true when a second store was created here

    QLineEdit* edit(const QString& coluna) const;
    QComboBox* combo(const QString& coluna) const;
    QCheckBox* caixa(const QString& coluna) const;

    void incluir();
    void alterar();
    void gravar();
    void cancelar();
    void excluir();
    void localizar();
    void mostrarLoja(int indice);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void montar();
    void editar(bool sim, bool nova = false);
    void recarregar(const QString& codigo);
    void sairDoCampo(const QString& coluna);
    void crtMudou();
    void escolherCidade(bool contador);
    CamposRegistro lerCampos() const;

    Tfrmmodulo& modulo_;
    FuncaoAutentica autentica_;
    QStringList codigos_;
    int atual_ = -1;
    CamposRegistro registro_;
    bool editando_ = false, nova_ = false;
    Logo logo_ = Logo::Manter;
    QByteArray imagemLogo_;
};

class Tfrmfilial : public QDialog {
    Q_OBJECT
public:
    Tfrmfilial(db::Conexao& conexao, db::Conexao& econexao2, FuncaoAutentica autentica, QWidget* pai = nullptr);

    QLineEdit *ecodigo, *efilial, *enotafiscal;
    QPushButton *bincluir, *balterar, *bgravar, *bexcluir, *blocalizar;
    QPushButton *bprimeiro, *banterior, *bproximo, *bultimo;
    QWidget* plocalizar;
    QRadioButton *rfilial, *rcodigo;
    QLineEdit* elocalizar;
    QTableWidget* glocalizar;

    void incluir();
    void alterar();
    void gravar();
    void excluir();
    void mostrar(int indice);
    void buscar();
    void escolherBusca();

private:
    void recarregar(const QString& codigo);
    void habilitar(bool sim);
    db::Conexao& conexao_;
    db::Conexao& econexao2_;
    FuncaoAutentica autentica_;
    QStringList codigos_;
    CamposRegistro lida_;  // the branch shown, to refuse a save over another's change
    int atual_ = -1;
    enum class Modo { Consulta, Inclusao, Edicao } modo_ = Modo::Consulta;
};

}  // namespace core
