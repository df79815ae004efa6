#include "produtos/ui/produto.h"

#include "core/configuracoes.h"
#include "core/dialogos.h"
#include "core/erro.h"
#include "core/indisponivel.h"
#include "core/modulo.h"
#include "core/texto.h"
#include "core/moeda.h"
#include "core/numeros.h"
#include "core/ui/direitos_controles.h"
#include "core/ui/multiloja_selecao.h"
#include "db/erro.h"
#include "platform/mascara.h"
#include "produtos/ui/cor_tamanho.h"
#include "produtos/ui/grupo.h"
#include "produtos/ui/localizar_produtos.h"
#include "produtos/ui/marca.h"
#include "produtos/ui/pagina_produto.h"
#include "produtos/ui/produto_atualizapreco.h"
#include "produtos/ui/produto_balanco.h"
#include "produtos/ui/produto_consultaserial.h"
#include "produtos/ui/produto_grade.h"
#include "produtos/ui/produto_movimentar.h"
#include "produtos/ui/produto_nutricional.h"
#include "produtos/ui/produto_rentabilidade.h"
#include "produtos/ui/produto_serial.h"
#include "produtos/ui/produto_composicao.h"
#include "produtos/ui/produto_preco.h"
#include "produtos/ui/xloc_produto.h"

#include <QBuffer>
#include <QCheckBox>
#include <QImage>
#include <QPixmap>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>

namespace produtos {

namespace {

const QString kQtde = QStringLiteral("###,###,##0.000");
const QString kValor = QStringLiteral("###,###,##0.00");

enum class Tipo { Texto, Numero, Dinheiro };

struct CampoProduto {
    const char* coluna;
    const char* rotulo;
    int largura;
    Tipo tipo;
    int linha, coluna2, extensao;
};

constexpr CampoProduto kCampos[] = {
    {"CODIGO", "Código:", 6, Tipo::Texto, 0, 0, 1},
    {"CODBARRA", "Cód. Barras:", 13, Tipo::Texto, 0, 1, 1},
    {"PRODUTO", "Produto:", 120, Tipo::Texto, 1, 0, 2},
    {"UNIDADE", "Unidade:", 2, Tipo::Texto, 2, 0, 1},
    {"REFERENCIA", "Referência:", 30, Tipo::Texto, 2, 1, 1},
    {"CODGRUPO", "Grupo:", 6, Tipo::Texto, 3, 0, 1},
    {"CODSUBGRUPO", "Subgrupo:", 6, Tipo::Texto, 3, 1, 1},
    {"CODMARCA", "Marca:", 6, Tipo::Texto, 4, 0, 1},
    {"CODFORNECEDOR", "Fornecedor:", 6, Tipo::Texto, 4, 1, 1},
    {"PRECOCUSTO", "Preço de Custo:", 20, Tipo::Dinheiro, 5, 0, 1},
    {"PRECOVENDA", "Preço de Venda:", 20, Tipo::Dinheiro, 5, 1, 1},
    {"ESTOQUE", "Estoque Inicial:", 20, Tipo::Numero, 6, 0, 1},
    {"ESTOQUEMINIMO", "Estoque Mínimo:", 20, Tipo::Numero, 6, 1, 1},
    {"TIPO", "Tipo:", 30, Tipo::Texto, 7, 0, 1},
    {"LOCALICAZAO", "Localização:", 50, Tipo::Texto, 7, 1, 1},
    {"CST", "CST:", 3, Tipo::Texto, 8, 0, 1},
    {"ALIQUOTA", "Alíquota ICMS:", 10, Tipo::Dinheiro, 8, 1, 1},
    {"CSOSN", "CSOSN:", 3, Tipo::Texto, 9, 0, 1},
    {"NCM", "NCM:", 20, Tipo::Texto, 9, 1, 1},
    {"IND_CFOP_VENDA_DENTRO", "CFOP Venda Dentro:", 6, Tipo::Texto, 10, 0, 1},
    {"IND_CFOP_VENDA_FORA", "CFOP Venda Fora:", 6, Tipo::Texto, 10, 1, 1},
    {"IND_CFOP_DEVOLUCAO_DENTRO", "CFOP Devolução Dentro:", 6, Tipo::Texto, 11, 0, 1},
    {"IND_CFOP_DEVOLUCAO_FORA", "CFOP Devolução Fora:", 6, Tipo::Texto, 11, 1, 1},
    {"IND_CFOP_GARANTIA_DENTRO", "CFOP Garantia Dentro:", 6, Tipo::Texto, 12, 0, 1},
    {"IND_CFOP_GARANTIA_FORA", "CFOP Garantia Fora:", 6, Tipo::Texto, 12, 1, 1},
};

QString mostrarValor(const QVariant& v, Tipo t) {
    if (!v.isValid() || v.isNull())
        return {};
    switch (t) {
    case Tipo::Dinheiro:
        return platform::formatarMascara(v.toDouble(), kValor);
    case Tipo::Numero:
        return platform::formatarMascara(v.toDouble(), kQtde);
    default:
        return v.toString();
    }
}

bool permiteCredito(db::Conexao& conexao) {
    try {
        db::Consulta q(conexao, QStringLiteral("select first 1 PERMITE_CREDITO from c000004 order by CODIGO"));
        return q.proxima() && q.inteiro(QStringLiteral("PERMITE_CREDITO")) == 1;
    } catch (const db::Erro&) {
        return false;
    }
}

}  // namespace

QByteArray imagemDaFoto(const QVariant& foto) {
    if (!foto.isValid() || foto.isNull())
        return {};
    const QByteArray dados = foto.toByteArray();
    if (!QImage::fromData(dados).isNull())
        return dados;
    const QString caminho = QString::fromUtf8(dados).trimmed();
    if (caminho.isEmpty() || caminho.size() > 260)
        return {};
    return fotoDeArquivo(caminho);
}

QByteArray fotoDeArquivo(const QString& arquivo) {
    QImage imagem(arquivo);
    if (imagem.isNull())
        return {};
    imagem = imagem.scaled(260, 260, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, "PNG");
    return png;
}

Tfrmproduto::Tfrmproduto(QWidget* pai) : core::TelaCadastro(QStringLiteral("000025"), pai), c_(conexoesDoPrograma()) {
    setObjectName(QStringLiteral("frmproduto"));
    setWindowTitle(QStringLiteral("PRODUTOS | Ficha de Cadastro"));
    resize(1000, 640);
    auto* faixa = new QLabel(QStringLiteral("Controle de Estoque e Produtos"));
    faixa->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px;"));
    corpo->addWidget(faixa);

    paginas = new QTabWidget;
    paginas->setObjectName(QStringLiteral("paginas"));
    auto* pagina0 = new QWidget;
    auto* meio = new QHBoxLayout(pagina0);
    meio->setContentsMargins(0, 0, 0, 0);
    paginas->addTab(pagina0, QStringLiteral("Ficha"));
    pficha = new QWidget;
    pficha->setObjectName(QStringLiteral("pficha"));
    auto* g = new QGridLayout(pficha);
    for (const CampoProduto& k : kCampos) {
        auto* e = new QLineEdit;
        e->setObjectName(QStringLiteral("e") + QString::fromLatin1(k.coluna).toLower());
        e->setMaxLength(k.largura);
        if (k.tipo != Tipo::Texto)
            e->setAlignment(Qt::AlignRight);
        campos_.insert(QString::fromLatin1(k.coluna), e);
        g->addWidget(new QLabel(QString::fromUtf8(k.rotulo)), k.linha, k.coluna2 * 2);
        g->addWidget(e, k.linha, k.coluna2 * 2 + 1, 1, k.extensao * 2 - 1);
    }
    // the group, subgroup and brand buttons take the picker's row however it closed
    const auto botaoLista = [this](const char* coluna, auto criar) {
        QLineEdit* e = campos_.value(QString::fromLatin1(coluna));
        QAction* a = e->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
        a->setObjectName(QStringLiteral("b") + QString::fromLatin1(coluna).toLower());
        connect(a, &QAction::triggered, this, [this, e, criar] {
            auto lista = criar(this);
            lista->exec();
            if (const auto linha = lista->escolhido())
                e->setText(linha->value(QStringLiteral("CODIGO")).toString());
        });
    };
    botaoLista("CODGRUPO", [](QWidget* p) { return std::make_unique<Tfrmloc_grupo>(p); });
    botaoLista("CODSUBGRUPO", [](QWidget* p) { return std::make_unique<Tfrmloc_subgrupo>(p); });
    botaoLista("CODMARCA", [](QWidget* p) { return std::make_unique<Tfrmloc_marca>(p); });
    cinativo = new QCheckBox(QStringLiteral("Inativo"));
    g->addWidget(cinativo, 13, 1);
    g->setRowStretch(14, 1);
    campos_.value(QStringLiteral("CODIGO"))->setReadOnly(true);
    meio->addWidget(pficha, 3);

    auto* estoque = new QGroupBox(QStringLiteral("1 - Estoque"));
    auto* ge = new QGridLayout(estoque);
    const auto linha = [ge](const QString& rotulo, QLabel*& l) {
        l = new QLabel;
        l->setAlignment(Qt::AlignRight);
        const int n = ge->rowCount();
        ge->addWidget(new QLabel(rotulo), n, 0);
        ge->addWidget(l, n, 1);
    };
    linha(QStringLiteral("Estoque Inicial:"), lestoque_inicial);
    linha(QStringLiteral("Entradas:"), lentradas);
    linha(QStringLiteral("Saídas:"), lsaidas);
    linha(QStringLiteral("Estoque Atual:"), lestoque_atual);
    linha(QStringLiteral("Data:"), lultima_entrada);
    linha(QStringLiteral("Última Venda"), lultima_saida);
    linha(QStringLiteral("N.Fiscal:"), lnota);
    lfoto = new QLabel;
    lfoto->setObjectName(QStringLiteral("lfoto"));
    lfoto->setFixedSize(260, 260);
    lfoto->setAlignment(Qt::AlignCenter);
    lfoto->setFrameShape(QFrame::StyledPanel);
    ge->addWidget(lfoto, ge->rowCount(), 0, 1, 2);
    binserir_foto = new QPushButton(QStringLiteral("Inserir"));
    bexcluir_foto = new QPushButton(QStringLiteral("Excluir"));
    auto* bf = new QHBoxLayout;
    bf->addWidget(binserir_foto);
    bf->addWidget(bexcluir_foto);
    ge->addLayout(bf, ge->rowCount(), 0, 1, 2);
    connect(binserir_foto, &QPushButton::clicked, this, [this] {
        if (const auto f = core::dialogos().escolherArquivo(QStringLiteral("Foto do Produto"),
                                                            QStringLiteral("Imagens (*.png *.jpg *.jpeg *.bmp *.gif)"),
                                                            false))
            inserirFoto(*f);
    });
    // clears the picture shown; the stored one goes only with a save
    connect(bexcluir_foto, &QPushButton::clicked, this, [this] {
        if (!editando())
            alterar();
        if (editando()) {
            atual_.insert(QStringLiteral("FOTO"), QVariant(QByteArray()));
            mostrarFoto();
        }
    });
    ge->setRowStretch(ge->rowCount(), 1);
    meio->addWidget(estoque, 1);
    corpo->addWidget(paginas, 1);
    connect(paginas, &QTabWidget::currentChanged, this, [this] { carregarPaginaAtual(); });
    adicionarPagina(2, QStringLiteral("Grade"), new PaginaGrade);
    adicionarPagina(3, QStringLiteral("Seriais"), new PaginaSerial);
    adicionarPagina(5, QStringLiteral("Inf.Nutricionais"), new PaginaNutricional);
    adicionarPagina(6, QStringLiteral("Rentabilidade"), new PaginaRentabilidade);

    bmenu = new QPushButton(QStringLiteral("Menu"));
    bmenu->setObjectName(QStringLiteral("bitbtn5"));
    brelatorios = new QPushButton(QStringLiteral("F7 | Relatórios"));
    bprimeiro = new QPushButton(QStringLiteral("<<"));
    banterior = new QPushButton(QStringLiteral("<"));
    bproximo = new QPushButton(QStringLiteral(">"));
    bultimo = new QPushButton(QStringLiteral(">>"));
    for (QPushButton* b : {brelatorios, bmenu, bprimeiro, banterior, bproximo, bultimo})
        barraBotoes->addWidget(b);
    connect(brelatorios, &QPushButton::clicked, this, [] { core::funcaoIndisponivel(); });
    connect(bprimeiro, &QPushButton::clicked, this, [this] { mover(0); });
    connect(banterior, &QPushButton::clicked, this, [this] { mover(posicao_ - 1); });
    connect(bproximo, &QPushButton::clicked, this, [this] { mover(posicao_ + 1); });
    connect(bultimo, &QPushButton::clicked, this, [this] { mover(static_cast<int>(codigos_.size()) - 1); });
    montarMenu();
    connect(bmenu, &QPushButton::clicked, this, [this] { menuTabelas->exec(bmenu->mapToGlobal(QPoint(0, bmenu->height()))); });

    adicionarPagina(1, QStringLiteral("Cálculo Preço"), new PaginaCalculoPreco);
    adicionarPagina(4, QStringLiteral("Composição"), new PaginaComposicao);

    definirExclusao(QStringLiteral("Excluir PRODUTO"), 4);
    prepararCampos(pficha);

    // expired lightning-promotion copies go before anything is shown
    try {
        limparPromocoesRelampago(c_.Conexao, QDateTime::currentDateTime());
    } catch (const db::Erro& e) {
        core::dialogos().erro(QStringLiteral("Erro!"), QString::fromUtf8(e.what()));
    }
    core::Tfrmmodulo& m = core::frmmodulo();
    if (m.vproduto_modo == 1) {
        codigos_ = {m.vproduto_codigo};
        mover(0);
    } else {
        recarregarLista();
        mover(0);
    }
    aplicarEstado(core::EstadoCadastro::Navegando);
    core::aplicarDireitosControles(this, QStringLiteral("Form.Produto"));
    if (m.vproduto_modo == 1)
        alterar();
}

void Tfrmproduto::montarMenu() {
    menuTabelas = new QMenu(this);
    const auto entrada = [this](const QString& texto, std::function<void()> f) {
        QAction* a = menuTabelas->addAction(texto);
        connect(a, &QAction::triggered, this, std::move(f));
        return a;
    };
    const auto indisponivel = [] { core::funcaoIndisponivel(); };
    entrada(QStringLiteral("Industrialização"), indisponivel);
    entrada(QStringLiteral("Inventário"), indisponivel);
    entrada(QStringLiteral("Promoção Relâmpago"), [this] { promocaoRelampago(); });
    entrada(QStringLiteral("Movimentar Estoque"), [this] {
        if (codigoAtual().isEmpty() || editando())
            return;
        Tfrmproduto_movimentar t(c_.Conexao, c_.econexao2, this);
        double estoque = 0;
        {
            db::Consulta q(c_.Conexao, QStringLiteral("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = :C"));
            q.param(QStringLiteral("C"), codigoAtual());
            if (q.proxima())
                estoque = q.real(QStringLiteral("ESTOQUE_ATUAL"));
        }
        t.preencher(codigoAtual(), atual_.value(QStringLiteral("PRODUTO")).toString(),
                    atual_.value(QStringLiteral("UNIDADE")).toString(), estoque,
                    atual_.value(QStringLiteral("PRECOVENDA")).toDouble());
        t.exec();
        mostrarEstoque();
    });
    entrada(QStringLiteral("Consulta Serial"), [this] { TfrmProduto_consultaserial(c_.Conexao, this).exec(); });
    entrada(QStringLiteral("Serviços"), [this] { abrirTela(QStringLiteral("Tfrmservico")); });
    entrada(QStringLiteral("Grupo / Subgrupo"), [this] { Tfrmgrupo(this).exec(); });
    entrada(QStringLiteral("Fornecedor"), [this] { abrirTela(QStringLiteral("Tfrmfornecedor")); });
    entrada(QStringLiteral("Marca / Fabricante / Laboratório"), [this] { Tfrmmarca(this).exec(); });
    entrada(QStringLiteral("Receitas"), indisponivel);
    entrada(QStringLiteral("Natureza de Operação - CFOP"), indisponivel);
    entrada(QStringLiteral("Exportar para arquivo"), indisponivel);
    entrada(QStringLiteral("Importar de Arquivo"), indisponivel);
    entrada(QStringLiteral("Totalizar estoque"), indisponivel);
    entrada(QStringLiteral("Balancear Estoque"), [this] {
        if (editando())
            return;
        Tfrmproduto_balanco(c_.Conexao, this).exec();
        mover(posicao_);
    });
    entrada(QStringLiteral("Atualização de Preços"), [this] { Tfrmproduto_atualizapreco(c_.Conexao, this).exec(); });
    entrada(QStringLiteral("Atualizar Preços de Vendas Remarcados"), [this] {
        if (!editando() && atualizarPrecosRemarcadosTela(this, c_.Conexao))
            irPara(codigoAtual());
    });
}

void Tfrmproduto::recarregarLista() {
    codigos_.clear();
    db::Consulta q(c_.Conexao, QStringLiteral("select CODIGO from c000025 order by PRODUTO"));
    while (q.proxima())
        codigos_ << q.texto(QStringLiteral("CODIGO"));
}

void Tfrmproduto::irPara(const QString& codigo) {
    recarregarLista();
    mover(std::max(0, static_cast<int>(codigos_.indexOf(codigo))));
}

void Tfrmproduto::mover(int posicao) {
    posicao_ = codigos_.isEmpty() ? -1 : std::clamp(posicao, 0, static_cast<int>(codigos_.size()) - 1);
    atual_.clear();
    if (posicao_ >= 0) {
        db::Consulta q(c_.Conexao, QStringLiteral("select * from c000025 where CODIGO = :C"));
        q.param(QStringLiteral("C"), codigos_.at(posicao_));
        if (q.proxima())
            for (int i = 0; i < q.colunas(); ++i)
                atual_.insert(q.nomeColuna(i).trimmed().toUpper(), q.valor(i));
    }
    mostrar(atual_);
    mostrarEstoque();
    carregarPaginaAtual();
}

void Tfrmproduto::adicionarPagina(int indice, const QString& titulo, PaginaProduto* pagina) {
    pagina->setObjectName(pagina->objectName().isEmpty() ? QStringLiteral("pagina%1").arg(indice) : pagina->objectName());
    pagina->garantirEdicao = [this] {
        if (!editando())
            alterar();
        return editando();
    };
    pagina->produtoAtual = [this] {
        Produto p = atual_;
        try {
            const Produto digitado = lerCampos();
            for (auto it = digitado.cbegin(); it != digitado.cend(); ++it)
                p.insert(it.key(), it.value());
        } catch (const core::Erro&) {
            // a field that does not read yet keeps the value as read
        }
        return p;
    };
    paginas_.insert(indice, pagina);
    // tabs stay in the order of their index whatever order they come in
    const int posicao = static_cast<int>(std::distance(paginas_.begin(), paginas_.find(indice))) + 1;
    paginas->insertTab(posicao, pagina, titulo);
    pagina->editar(editando());
}

void Tfrmproduto::carregarPaginaAtual() {
    if (auto* p = qobject_cast<PaginaProduto*>(paginas->currentWidget()))
        p->carregar(atual_);
}

void Tfrmproduto::descartarPaginas() {
    for (PaginaProduto* p : std::as_const(paginas_))
        p->descartar();
}

void Tfrmproduto::mostrar(const Produto& p) {
    for (const CampoProduto& k : kCampos)
        campos_.value(QString::fromLatin1(k.coluna))->setText(mostrarValor(p.value(QString::fromLatin1(k.coluna)), k.tipo));
    cinativo->setChecked(p.value(QStringLiteral("SITUACAO")).toInt() == 1);
    mostrarFoto();
}

void Tfrmproduto::mostrarFoto() {
    QPixmap foto;
    foto.loadFromData(imagemDaFoto(atual_.value(QStringLiteral("FOTO"))));
    lfoto->setPixmap(foto);
}

void Tfrmproduto::inserirFoto(const QString& arquivo) {
    const QByteArray png = fotoDeArquivo(arquivo);
    if (png.isEmpty()) {
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("O arquivo escolhido não é uma imagem."));
        return;
    }
    if (!editando())
        alterar();
    if (!editando())
        return;
    atual_.insert(QStringLiteral("FOTO"), png);
    mostrarFoto();
}

void Tfrmproduto::mostrarEstoque() {
    db::Consulta q(c_.Conexao, QStringLiteral("select ESTOQUE_INICIAL, ENTRADAS, SAIDAS, ESTOQUE_ATUAL, ULTIMA_ENTRADA, "
                                              "ULTIMA_SAIDA, NOTA_FISCAL from c000100 where CODPRODUTO = :C"));
    q.param(QStringLiteral("C"), codigoAtual());
    const bool achou = !codigoAtual().isEmpty() && q.proxima();
    const auto qtde = [&](const char* c) {
        return platform::formatarMascara(achou ? q.real(QString::fromLatin1(c)) : 0.0, kQtde);
    };
    const auto data = [&](const char* c) {
        if (!achou)
            return QStringLiteral("?");
        const QDateTime d = q.dataHora(QString::fromLatin1(c));
        return d.isValid() ? d.date().toString(QStringLiteral("dd/MM/yyyy")) : QString();
    };
    lestoque_inicial->setText(qtde("ESTOQUE_INICIAL"));
    lentradas->setText(qtde("ENTRADAS"));
    lsaidas->setText(qtde("SAIDAS"));
    lestoque_atual->setText(qtde("ESTOQUE_ATUAL"));
    lultima_entrada->setText(data("ULTIMA_ENTRADA"));
    lultima_saida->setText(data("ULTIMA_SAIDA"));
    lnota->setText(achou ? q.texto(QStringLiteral("NOTA_FISCAL")) : QStringLiteral("?"));
}

Produto Tfrmproduto::lerCampos() const {
    Produto p;
    for (const CampoProduto& k : kCampos) {
        const QString coluna = QString::fromLatin1(k.coluna);
        const QString texto = campos_.value(coluna)->text().trimmed();
        if (k.tipo == Tipo::Texto) {
            p.insert(coluna, coluna == QLatin1String("UNIDADE") || coluna == QLatin1String("PRODUTO")
                                 ? core::maiusculas(texto)
                                 : texto);
            continue;
        }
        if (texto.isEmpty()) {
            p.insert(coluna, QVariant());
            continue;
        }
        const std::optional<double> n = core::numeroDigitado(texto);
        if (!n) {
            campos_.value(coluna)->setFocus();
            throw core::Erro(QStringLiteral("Valor inválido em \"%1\"").arg(QString::fromUtf8(k.rotulo)));
        }
        p.insert(coluna, *n);
    }
    p.insert(QStringLiteral("SITUACAO"), cinativo->isChecked() ? 1 : 0);
    return p;
}

bool Tfrmproduto::aoIncluir() {
    const Produto padroes = padroesProdutoNovo(QDate::currentDate(), permiteCredito(c_.Conexao));
    Produto p = padroes;
    p.insert(QStringLiteral("CODIGO"), sortearCodigo());
    atual_ = p;
    mostrar(p);
    precoInicial_ = 0;
    return true;
}

bool Tfrmproduto::aoAlterar() {
    if (codigoAtual().isEmpty()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Nenhum registro foi selecionado!"));
        return false;
    }
    precoInicial_ = atual_.value(QStringLiteral("PRECOVENDA")).toDouble();
    return true;
}

bool Tfrmproduto::aoGravar() {
    const bool novo = estado() == core::EstadoCadastro::Incluindo;
    // A new product writes the whole row; an alteration only what the screen
    // edits, so columns other screens keep (the counted stock) are not
    // written back as they were read.
    Produto p = novo ? atual_ : Produto{{QStringLiteral("CODIGO"), atual_.value(QStringLiteral("CODIGO"))}};
    if (const QVariant foto = atual_.value(QStringLiteral("FOTO")); foto.isValid()) {
        const QByteArray imagem = imagemDaFoto(foto);
        p.insert(QStringLiteral("FOTO"), imagem.isEmpty() ? QVariant() : QVariant(imagem));
    }
    Produto digitado = lerCampos();
    if (!novo)
        digitado.remove(QStringLiteral("ESTOQUE"));
    for (auto it = digitado.cbegin(); it != digitado.cend(); ++it)
        p.insert(it.key(), it.value());
    OpcoesGravacao o;
    try {
        for (const PaginaProduto* pg : std::as_const(paginas_)) {
            pg->lerColunas(p);
            pg->pendentes(o.junto);
        }
    } catch (const core::Erro& e) {
        core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
        return false;
    }
    if (atual_.value(QStringLiteral("USA_GRADE")).toInt() == 1 && !novo) {
        switch (compararGrade(c_.Conexao, p.value(QStringLiteral("CODIGO")).toString())) {
        case ComparacaoGrade::Maior:
            core::dialogos().aviso(QStringLiteral("Atenção!"), QString::fromUtf8(kGradeMaior));
            return false;
        case ComparacaoGrade::Menor:
            if (core::dialogos().pergunta(QStringLiteral("Atenção!"), QString::fromUtf8(kGradeMenor), true,
                                          core::IconePergunta::Aviso))
                return false;
            break;
        case ComparacaoGrade::Igual:
            break;
        }
    }
    o.novo = novo;
    o.precoInicial = precoInicial_;
    o.supermercado = core::configInteiro(c_.Conexao, QStringLiteral("RAMO_ATIVIDADE")) == 2;
    try {
        gravarProduto(c_, p, o);
    } catch (const ErroProduto& e) {
        if (QLineEdit* w = campos_.value(e.coluna))
            w->setFocus();
        core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
        return false;
    }
    descartarPaginas();
    if (core::estadoMultiloja().multiloja)
        core::replicarProduto(this, c_.Conexao, novo ? core::tdtinserir : core::tdteditar, p.value(QStringLiteral("CODIGO")).toString());
    irPara(p.value(QStringLiteral("CODIGO")).toString());
    core::Tfrmmodulo& m = core::frmmodulo();
    if (m.vproduto_modo == 1) {
        m.vproduto_modo = 0;
        QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
    }
    return true;
}

void Tfrmproduto::aoCancelar() {
    descartarPaginas();
    mover(posicao_);
    core::Tfrmmodulo& m = core::frmmodulo();
    if (m.vproduto_modo == 1) {
        m.vproduto_modo = 0;
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    }
}

void Tfrmproduto::aoExcluir() {
    if (codigoAtual().isEmpty())
        return;
    try {
        if (core::estadoMultiloja().multiloja)
            core::replicarProduto(this, c_.Conexao, core::tdtexcluir, codigoAtual());
        else
            excluirProduto(c_, codigoAtual());
    } catch (const core::Erro& e) {
        core::dialogos().aviso(QStringLiteral("Atenção"), e.texto());
        return;
    }
    const int p = posicao_;
    recarregarLista();
    mover(p);
}

void Tfrmproduto::aoLocalizar() {
    core::Tfrmmodulo& m = core::frmmodulo();
    Tfrmxloc_produto loc(this);
    loc.bcadastrar->setEnabled(false);
    loc.permitirEdicao(false);
    loc.exec();
    if (!m.vretorno1.isEmpty())
        irPara(m.vretorno1);
}

void Tfrmproduto::promocaoRelampago() {
    if (editando() || codigoAtual().isEmpty())
        return;
    const QString origem = codigoAtual();
    incluir();
    if (!editando())
        return;
    // the copy takes every column of the product, its own code and barcode
    Produto copia = copiaPromocaoRelampago(c_.Conexao, origem, codigoNovo());
    atual_ = copia;
    mostrar(copia);
}

void Tfrmproduto::sairCodigoBarras() {
    QLineEdit* e = campos_.value(QStringLiteral("CODBARRA"));
    if (e->text().trimmed().isEmpty()) {
        try {
            e->setText(codigoBarrasGerado(c_.Conexao, campos_.value(QStringLiteral("CODIGO"))->text()));
        } catch (const core::Erro&) {
            return;  // a code with letters keeps an empty barcode
        }
    }
    if (conferirCodigoBarras(e->text()) == ConferenciaBarra::Invalida) {
        e->setToolTip(QStringLiteral("O dígito verificador deste código de barras está incorreto!"));
        core::dialogos().erro(QStringLiteral("Atenção"), QStringLiteral("Código de Barra Inválido!"));
        e->setFocus();
        return;
    }
    e->setToolTip({});
    if (estado() == core::EstadoCadastro::Incluindo) {
        if (const auto outro = produtoComCodigoBarras(c_.Conexao, e->text(), codigoNovo())) {
            if (core::dialogos().pergunta(QStringLiteral("Atenção"),
                                          QStringLiteral("Existe um produto cadastrado com este código de barras! "
                                                         "Deseja visualiza-lo?"))) {
                cancelar();
                irPara(*outro);
            } else {
                e->setFocus();
            }
        }
    }
}

void Tfrmproduto::sairNome() {
    QLineEdit* e = campos_.value(QStringLiteral("PRODUTO"));
    if (estado() == core::EstadoCadastro::Incluindo && !e->text().trimmed().isEmpty()) {
        if (const auto outro = produtoMesmoNome(c_.Conexao, e->text(), codigoNovo());
            outro && !core::dialogos().pergunta(QStringLiteral("Atenção"), perguntaProdutoDuplicado(*outro), false,
                                                core::IconePergunta::Aviso)) {
            cancelar();
            irPara(outro->codigo);
            return;
        }
    }
    if (editando()) {
        QString t = e->text();
        while (t.startsWith(QLatin1Char(' ')))
            t.remove(0, 1);
        e->setText(t);
    }
}

void Tfrmproduto::aoSairCampo(QWidget* w) {
    if (!editando())
        return;
    if (w == campos_.value(QStringLiteral("CODBARRA")))
        sairCodigoBarras();
    else if (w == campos_.value(QStringLiteral("PRODUTO")))
        sairNome();
    else if (w == campos_.value(QStringLiteral("UNIDADE")) && campos_.value(QStringLiteral("UNIDADE"))->text().trimmed().isEmpty()) {
        core::dialogos().aviso(QStringLiteral("Atenção"), QStringLiteral("Favor Informar a Unidade do Produto..."));
        w->setFocus();
    }
}

void Tfrmproduto::aplicarEstado(core::EstadoCadastro estado) {
    const bool ed = estado != core::EstadoCadastro::Navegando;
    pficha->setEnabled(ed);
    for (QPushButton* b : {bprimeiro, banterior, bproximo, bultimo, bmenu, brelatorios})
        b->setEnabled(!ed);
    binserir_foto->setEnabled(true);
    for (PaginaProduto* p : std::as_const(paginas_))
        p->editar(ed);
    // the opening stock is typed only for a new product
    campos_.value(QStringLiteral("ESTOQUE"))->setEnabled(estado == core::EstadoCadastro::Incluindo);
    if (ed)
        campos_.value(QStringLiteral("CODBARRA"))->setFocus();
}

bool Tfrmproduto::teclaPropria(QKeyEvent* e) {
    if (editando())
        return false;
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    switch (e->key()) {
    case Qt::Key_F1:
        if (shift) { bprimeiro->click(); return true; }
        return false;
    case Qt::Key_F2:
        if (shift) { banterior->click(); return true; }
        return false;
    case Qt::Key_F3:
        if (shift) { bproximo->click(); return true; }
        return false;
    case Qt::Key_F4:
        if (shift) { bultimo->click(); return true; }
        abrirTela(QStringLiteral("Tfrmservico"));
        return true;
    case Qt::Key_F7:
        brelatorios->click();
        return true;
    case Qt::Key_F8:
        bmenu->click();
        return true;
    default:
        return false;
    }
}

}  // namespace produtos
