// Tfrmproduto_consultapreco, the counter's price and stock query, and
// Tfrmproduto_foto, the window that shows a product's picture.
#pragma once

#include "db/conexao.h"
#include "produtos/consulta_preco.h"

#include <QDialog>
#include <QImage>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace produtos {

class Tfrmproduto_foto : public QDialog {
    Q_OBJECT
public:
    Tfrmproduto_foto(const QImage& imagem, QWidget* pai = nullptr);
    QLabel* imagem;
};

// The picture FOTO holds, or the file it names; a null image when neither loads.
QImage imagemDoProduto(const QByteArray& foto);

class Tfrmproduto_consultapreco : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmproduto_consultapreco(db::Conexao& conexao, QWidget* pai = nullptr);

    QComboBox* localizarPor;  // NOME, CODIGO, CÓD.BARRAS, FORNECEDOR, MARCA
    QComboBox* referencia;    // INÍCIO, PARTE
    QLineEdit* eloc;
    QListWidget* lista;       // suppliers or brands
    QTableWidget* grade;
    QLabel *lfornecedor, *llocalizacao, *lcodbarra, *lsecao, *lpreco, *lestoque;
    QPushButton* bfoto;
    QPushButton* bservicos;

    void pesquisar();
    void mostrarFoto();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    BuscaPreco busca() const;
    void preencher(const QList<LinhaConsultaPreco>& linhas);
    void mostrarAtual();
    void listarCadastros();
    db::Conexao& conexao_;
    QList<LinhaConsultaPreco> linhas_;
};

}  // namespace produtos
