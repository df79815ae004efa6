// The print routes of the label layouts.
#include "produtos_troca/impressao_etiquetas.h"

#include "core/erro.h"
#include "core/numeros.h"
#include "core/relatorios.h"
#include "platform/codigo_barras.h"
#include "platform/impressora_bruta.h"

namespace produtos_troca {

namespace {

std::optional<int> inteiroDigitado(const QString& t) {
    bool ok = false;
    const int n = t.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// A label's barcode goes in the symbol its code calls for, so that the bars
// always read back as the product's own code: EAN-13 for 13 digits and EAN-8
// for 8 digits whose check digit is right, Code 128 for anything else (a wrong
// check digit, 12 digits, letters). The templates draw one barcode object per
// symbol over the fields below; each row fills exactly one of them.
bool eanValido(const QString& c) {
    if (c.isEmpty())
        return false;
    for (const QChar ch : c)
        if (!ch.isDigit() || ch.unicode() > '9')
            return false;
    // weights 3 and 1 alternating from the digit left of the check digit
    int soma = 0;
    for (int i = int(c.size()) - 2, peso = 3; i >= 0; --i, peso = 4 - peso)
        soma += c[i].digitValue() * peso;
    return (10 - soma % 10) % 10 == c.back().digitValue();
}

// EAN13: the whole code. The "ean13" symbol verifies the check digit.
QString ean13(const QString& codbarra) {
    const QString c = codbarra.trimmed();
    return c.size() == 13 && eanValido(c) ? c : QString();
}

// EAN8: the first seven digits; the "ean13" symbol draws an EAN-8 from seven
// digits and adds the check digit, the same one.
QString ean8(const QString& codbarra) {
    const QString c = codbarra.trimmed();
    return c.size() == 8 && eanValido(c) ? c.left(7) : QString();
}

// CODE128: every other non-empty code, as it is.
QString code128(const QString& codbarra) {
    const QString c = codbarra.trimmed();
    return ean13(c).isEmpty() && ean8(c).isEmpty() ? c : QString();
}

QVariant data(const QDate& d) { return d.isValid() ? QVariant(d.startOfDay()) : QVariant(); }

// The template layouts draw each label's barcode in the symbol its code calls
// for (above); a code that not even Code 128 takes stops the
// print before anything is shown, naming the product, rather than printing a
// label without its bars.
void conferirCodigosDeBarras(const QList<LinhaEtiqueta>& fila) {
    for (const LinhaEtiqueta& l : fila) {
        const QString codigo = code128(l.CODBARRA);
        if (codigo.isEmpty())
            continue;
        try {
            platform::gerarBarras(platform::Simbologia::Code128, codigo);
        } catch (const platform::ErroCodigoBarras& e) {
            throw core::Erro(QStringLiteral("O código de barras \"%1\" do produto %2 - %3 não pode ser impresso "
                                            "na etiqueta.\n%4")
                                 .arg(codigo, l.CODPRODUTO, l.PRODUTO, QString::fromUtf8(e.what())));
        }
    }
}

void saidaRelatorio(const platform::Documento& doc, const platform::OpcoesSaida& opcoes) {
    if (!platform::saida())
        throw core::Erro(QStringLiteral("Não há como mostrar ou imprimir relatórios nesta execução."));
    platform::saida()(doc, opcoes);
}

}  // namespace

DadosEtiqueta lerDadosEtiqueta(db::Conexao& conexao) {
    DadosEtiqueta d;
    {
        db::Consulta q(conexao, QStringLiteral("select first 1 FANTASIA, HOMEPAGE from c999999 order by CODIGO"));
        if (q.proxima()) {
            d.fantasia = q.texto(QStringLiteral("FANTASIA"));
            d.homepage = q.texto(QStringLiteral("HOMEPAGE"));
        }
    }
    {
        db::Consulta q(conexao, QStringLiteral(
            "select first 1 ETIQUETA_07, ETIQUETA_07_1, ETIQUETA_07_2, DESCONTO_PRODUTO from c000001"));
        if (q.proxima()) {
            d.etiqueta07 = int(q.inteiro(QStringLiteral("ETIQUETA_07")));
            d.etiqueta07_1 = int(q.inteiro(QStringLiteral("ETIQUETA_07_1")));
            d.etiqueta07_2 = int(q.inteiro(QStringLiteral("ETIQUETA_07_2")));
            d.taxa07 = q.real(QStringLiteral("DESCONTO_PRODUTO")) / 100.0;
        }
    }
    d.tabelaCusto = tabelaCodigoCusto(conexao);
    return d;
}

QByteArray streamLinguagem(const QList<LinhaEtiqueta>& fila, const ConfigLinguagem& config) {
    const auto avanco = inteiroDigitado(config.avanco);
    if (!avanco || *avanco < 0 || *avanco > 999)
        throw core::Erro(QStringLiteral("Informe o avanço da etiqueta (de 0 a 999) em \"Avanço Etq:\"."));
    for (const LinhaEtiqueta& l : fila)
        if (!l.QTDE)
            throw core::Erro(QStringLiteral("Informe a quantidade de etiquetas do produto %1.").arg(l.CODPRODUTO));
    const QString mascara = QStringLiteral("###,###,##0.00");
    EscritorEtiqueta e;
    e.DPI = config.dpi;
    e.Modelo = config.modelo;
    e.Porta = config.porta;
    e.Avanco = *avanco;
    for (const LinhaEtiqueta& l : fila) {
        e.Ativar();
        if (config.modelo == ModeloEtiqueta::etqPpla) {
            e.ImprimirTexto(2, 2, 2, 190, 5, l.CODPRODUTO + QLatin1Char(' ') + l.PRODUTO.left(30));
            e.ImprimirTexto(3, 3, 2, 15, 300, QStringLiteral("R$"));
            e.ImprimirTexto(3, 4, 4, 15, 450, core::textoMascara(l.VALOR, mascara));
        } else {
            e.ImprimirTexto(1, 2, 2, 200, 20, l.CODPRODUTO + QLatin1Char(' ') + l.PRODUTO.left(10));
            e.ImprimirTexto(3, 3, 2, 160, 60, QStringLiteral("R$"));
            e.ImprimirTexto(3, 4, 5, 140, 180, core::textoMascara(l.VALOR, mascara));
        }
        e.Imprimir(*l.QTDE, *avanco);
        e.Desativar();
    }
    return e.bytes();
}

QString modeloDoLayout(int layout) {
    switch (layout) {
    case 3: return QStringLiteral("rel\\f000077.fr3");
    case 16: return QStringLiteral("rel\\ETQ_001.fr3");
    case 20: return QStringLiteral("rel\\ETQ_FLOW.fr3");
    case 21: case 22: case 23: case 24: case 25:
        return QStringLiteral("rel\\ETQ_%1.fr3").arg(layout - 19, 3, 10, QLatin1Char('0'));
    default: return {};
    }
}

platform::Modelo modeloEmbutido() {
    platform::Modelo m;
    m.pagina = QSizeF(90, 15);
    m.margens = QMarginsF(0, 0.8, 0, 0);
    m.fonte = QStringLiteral("Arial");
    platform::Banda b;
    b.tipo = platform::TipoBanda::Dados;
    b.dataset = QStringLiteral("fsetiquetas");
    // one row of three cells fits the 15 mm page under its top margin
    b.altura = 14;
    for (double x : {3.0, 32.0, 61.0}) {
        platform::Objeto nome;
        nome.ret = QRectF(x, 0, 27, 6);
        nome.conteudo = QStringLiteral("[fsetiquetas.PRODUTO]");
        nome.negrito = true;
        nome.tamanho = 5;
        nome.cresce = false;
        platform::Objeto cod;
        cod.ret = QRectF(x, 6, 27, 3);
        cod.conteudo = QStringLiteral("COD [fsetiquetas.CODPRODUTO]");
        cod.tamanho = 5;
        platform::Objeto grande;
        grande.ret = QRectF(x, 9, 27, 5);
        grande.conteudo = QStringLiteral("[fsetiquetas.CODPRODUTO]");
        grande.negrito = true;
        grande.tamanho = 11;
        b.objetos.push_back(nome);
        b.objetos.push_back(cod);
        b.objetos.push_back(grande);
    }
    m.bandas.push_back(b);
    return m;
}

platform::Dados dadosRelatorio(const QList<LinhaEtiqueta>& fila, const QHash<QString, DerivadosProduto>& derivados,
                               const QList<Rotulo>& rotulos, const platform::Dataset& filial) {
    platform::Dados dados;
    platform::Dataset e;
    e.nome = QStringLiteral("fsetiquetas");
    e.campos = QStringList{"CODPRODUTO", "QTDE", "PRODUTO", "VALOR", "codbarra", "TAMANHO", "TEXTO", "GRADE",
                           "PRECOVENDA1", "PRECOVENDA2", "PRECOVENDA3", "PRECOVENDA4", "PRECOVENDA5", "ultima_compra",
                           "localizacao", "fornecedor", "marca", "complemento", "auto_aplicacao", "EAN13",
                           "EAN8", "CODE128"};
    for (const LinhaEtiqueta& l : fila) {
        const DerivadosProduto d = derivados.value(l.CODPRODUTO);
        QVector<QVariant> v{l.CODPRODUTO, l.QTDE ? QVariant(*l.QTDE) : QVariant(), l.PRODUTO, l.VALOR.toDouble(),
                            l.CODBARRA, l.TAMANHO, l.TEXTO, l.GRADE};
        for (const core::Moeda& p : l.PRECOVENDA)
            v << p.toDouble();
        v << data(d.ultima_compra) << d.localizacao << d.fornecedor << d.marca << d.complemento << d.auto_aplicacao
          << ean13(l.CODBARRA) << ean8(l.CODBARRA) << code128(l.CODBARRA);
        e.linhas.push_back(v);
    }
    dados.definir(e);
    platform::Dataset p;
    p.nome = QStringLiteral("fsproduto");
    p.campos = QStringList{"CODIGO", "CODBARRA", "PRODUTO", "UNIDADE", "LOCALIZACAO", "COMPLEMENTO", "APLICACAO",
                           "RESTRITO", "PRECOCUSTO", "FORNECEDOR", "MARCA", "ESTOQUE", "PRECO", "EAN13",
                           "EAN8", "CODE128"};
    for (const Rotulo& r : rotulos)
        p.linhas.push_back({r.CODIGO, r.CODBARRA, r.PRODUTO, r.UNIDADE, r.LOCALIZACAO, r.COMPLEMENTO, r.APLICACAO,
                            r.RESTRITO, r.PRECOCUSTO.toDouble(), r.FORNECEDOR, r.MARCA, QVariant(), r.PRECO.toDouble(),
                            ean13(r.CODBARRA), ean8(r.CODBARRA), code128(r.CODBARRA)});
    dados.definir(p);
    platform::Dataset f = filial;
    f.nome = QStringLiteral("fxfilial");
    dados.definir(f);
    return dados;
}

platform::Documento documentoEtiquetas(int layout, const platform::Dados& dados) {
    // each print loads its own template: a missing file prints the built-in
    // layout, never the template an earlier layout loaded
    const platform::Modelo m =
        platform::abrirModelo(modeloDoLayout(layout), platform::SemModelo::LayoutProprio, modeloEmbutido);
    return platform::montar(m, dados);
}

void imprimirEtiquetas(db::Conexao& conexao, db::Conexao& ConexaoLocal, const PedidoEtiquetas& pedido) {
    const int layout = pedido.layout;
    const QList<LinhaEtiqueta> fila = lerFila(ConexaoLocal);
    if (layout == 18) {
        const QByteArray bytes = streamLinguagem(fila, pedido.linguagem);
        platform::imprimirBruto(pedido.linguagem.porta, bytes);
        return;
    }
    const QHash<QString, DerivadosProduto> derivados = lerDerivados(conexao, fila);
    if (ehLayoutBruto(layout)) {
        QList<Rotulo> rotulos;
        if (layout != 1 && layout != 10) {
            rotulos = expandirRotulos(layout, fila, derivados, pedido.dados);
            gravarRotulos(ConexaoLocal, rotulos);
        }
        const QByteArray bytes = streamEtiquetas(layout, fila, derivados, rotulos, pedido.dados);
        platform::imprimirBruto(pedido.porta, bytes);
        return;
    }
    if (modeloDoLayout(layout).isEmpty())
        throw core::Erro(QStringLiteral("Formato de etiqueta desconhecido: %1.").arg(layout));
    conferirCodigosDeBarras(fila);
    QList<Rotulo> rotulos;
    if (layout == 3) {
        rotulos = expandirRotulos(layout, fila, derivados, pedido.dados);
        gravarRotulos(ConexaoLocal, rotulos);
    }
    const platform::Dataset filial = core::datasetEmitente(conexao);
    if (layout == 16) {
        // one job per queue row, with its quantity as the copies
        for (const LinhaEtiqueta& l : fila) {
            if (l.QTDE.value_or(0) < 1)
                continue;
            platform::OpcoesSaida o;
            o.visualizar = false;
            o.copias = *l.QTDE;
            o.titulo = legendasLayouts().value(posicaoLayout(layout));
            saidaRelatorio(documentoEtiquetas(layout, dadosRelatorio({l}, derivados, {}, filial)), o);
        }
        return;
    }
    platform::OpcoesSaida o;
    o.titulo = legendasLayouts().value(posicaoLayout(layout));
    saidaRelatorio(documentoEtiquetas(layout, dadosRelatorio(fila, derivados, rotulos, filial)), o);
}

}  // namespace produtos_troca
