// The inventory of a month and year and its book.
#include "produtos/inventario.h"

#include "core/erro.h"
#include "core/postagem.h"
#include "core/relatorios.h"
#include "platform/caminhos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QTextStream>
#include <map>
#include <tuple>

namespace produtos {

namespace {

// One column list for the two selects that lerItem reads and for the insert in
// incluirNoInventario. The selects are read by name, but the insert pairs these names with its
// values by position, so a column added or moved here must be added or moved there too.
const QString kColunas = QStringLiteral("DATA, DATA_POSTERIOR, ANO, MES, TIPO, CODPRODUTO, PRODUTO, UNIDADE, CST, "
                                        "ALIQUOTA, ESTOQUE, CUSTO, VENDA, TOTAL");

// Reads the row the query stands on, so proxima() must have returned true first. Each name read
// here has to be in kColunas.
ItemInventario lerItem(db::Consulta& q) {
    ItemInventario i;
    i.data = q.data(QStringLiteral("DATA"));
    i.posterior = q.data(QStringLiteral("DATA_POSTERIOR"));
    i.ano = static_cast<int>(q.inteiro(QStringLiteral("ANO")));
    i.mes = static_cast<int>(q.inteiro(QStringLiteral("MES")));
    i.tipo = q.texto(QStringLiteral("TIPO"));
    i.codproduto = q.texto(QStringLiteral("CODPRODUTO"));
    i.produto = q.texto(QStringLiteral("PRODUTO"));
    i.unidade = q.texto(QStringLiteral("UNIDADE"));
    i.cst = q.texto(QStringLiteral("CST"));
    i.aliquota = q.real(QStringLiteral("ALIQUOTA"));
    i.estoque = q.real(QStringLiteral("ESTOQUE"));
    i.custo = q.moeda(QStringLiteral("CUSTO"));
    i.venda = q.moeda(QStringLiteral("VENDA"));
    i.total = q.moeda(QStringLiteral("TOTAL"));
    return i;
}

// "##0.00%" of the book's grouping key and its rate column.
QString percentual(double aliquota) {
    // The locale is fixed so that the text does not follow the machine's settings: 18 gives
    // "18,00%".
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(aliquota, 'f', 2) + QLatin1Char('%');
}

}  // namespace

std::vector<ItemInventario> listarInventario(db::Conexao& conexao, int ano, int mes) {
    db::Consulta q(conexao, QStringLiteral("select ") + kColunas
                                + QStringLiteral(" from inventario where ano = :ANO and mes = :MES order by produto"));
    q.param(QStringLiteral("ANO"), ano).param(QStringLiteral("MES"), mes);
    std::vector<ItemInventario> r;
    while (q.proxima())
        r.push_back(lerItem(q));
    return r;
}

TotaisInventario totalizarInventario(const std::vector<ItemInventario>& itens) {
    // An empty list leaves both fields at their defaults. TOTAL is added as stored, while the book
    // rounds each row to cents first, so the two sums can differ: two rows of 0,226 make 0,452
    // here and 0,46 in the book.
    TotaisInventario t;
    for (const ItemInventario& i : itens) {
        ++t.quantidade;
        t.total += i.total;
    }
    return t;
}

// The single formula behind TOTAL when a row is included, changed or truncated. The result is not
// rounded to cents here.
core::Moeda totalItemInventario(double estoque, core::Moeda custo) { return custo * estoque; }

QString codigoInventario(const QString& digitado) {
    // Padding never cuts: a 13-digit barcode passes through unchanged and can still be found by
    // produtoParaInventario. The "000000" of an empty field is what incluirNoInventario refuses as
    // no product.
    return digitado.trimmed().rightJustified(6, QLatin1Char('0'));
}

std::optional<ProdutoInventario> produtoParaInventario(db::Conexao& conexao, const QString& texto) {
    // Columns in the order they are tried, with the longest text each can hold. A six-character
    // text is tried as a code and then as a barcode, so a code match wins; a 13-character one goes
    // straight to the barcode; a longer one runs no query at all. The text is compared as given,
    // so "7" does not find "000007" unless codigoInventario padded it first.
    const struct {
        const char* coluna;
        int tamanho;
    } buscas[] = {{"prod.CODIGO", 6}, {"prod.CODBARRA", 13}};
    for (const auto& [coluna, tamanho] : buscas) {
        // a text longer than the column holds can be no value of it
        if (texto.size() > tamanho)
            continue;
        // A column name cannot be a parameter, so it is joined into the SQL, and it comes only
        // from the fixed table above. The typed text goes in as :T.
        db::Consulta q(conexao, QStringLiteral("select first 1 prod.CODIGO, prod.PRODUTO, prod.TIPO, prod.UNIDADE, "
                                               "prod.CST, prod.ALIQUOTA, prod.PRECOCUSTO, prod.PRECOVENDA, "
                                               "est.ESTOQUE_ATUAL from c000025 prod join c000100 est "
                                               "on est.CODPRODUTO = prod.CODIGO where ")
                                    + QLatin1String(coluna) + QStringLiteral(" = :T"));
        q.param(QStringLiteral("T"), texto);
        // No row here is not yet a failure: the loop goes on to the next column, and nullopt comes
        // only after the last one.
        if (q.proxima()) {
            ProdutoInventario p;
            p.codigo = q.texto(QStringLiteral("CODIGO"));
            p.produto = q.texto(QStringLiteral("PRODUTO"));
            p.tipo = q.texto(QStringLiteral("TIPO"));
            p.unidade = q.texto(QStringLiteral("UNIDADE"));
            p.cst = q.texto(QStringLiteral("CST"));
            p.aliquota = q.real(QStringLiteral("ALIQUOTA"));
            p.custo = q.moeda(QStringLiteral("PRECOCUSTO"));
            p.venda = q.moeda(QStringLiteral("PRECOVENDA"));
            p.estoque = q.real(QStringLiteral("ESTOQUE_ATUAL"));
            return p;
        }
    }
    return std::nullopt;
}

std::optional<QString> codigoPorBarras(db::Conexao& conexao, const QString& barras) {
    // Unlike produtoParaInventario, this looks at the product table alone, so a product without a
    // balance row is still found, and the text is never tried as a code.
    db::Consulta q(conexao, QStringLiteral("select first 1 CODIGO from c000025 where CODBARRA = :B"));
    q.param(QStringLiteral("B"), barras);
    if (q.proxima())
        return q.texto(QStringLiteral("CODIGO"));
    return std::nullopt;
}

ItemInventario incluirNoInventario(db::Conexao& conexao, const PeriodoInventario& periodo, const QString& codigo,
                                   double estoque, core::Moeda custo) {
    // Only trims; padding to six digits is left to the caller through codigoInventario.
    const QString cod = codigo.trimmed();
    if (cod.isEmpty() || cod == QStringLiteral("000000"))
        throw ErroInventario(QStringLiteral("Favor informar o produto!"), QStringLiteral("Atenção"));
    // The lookup runs before the posting starts, so an unknown product is refused without opening
    // one.
    const std::optional<ProdutoInventario> p = produtoParaInventario(conexao, cod);
    if (!p)
        throw ErroInventario(QStringLiteral("Produto não encontrado!"), QStringLiteral("Erro"));
    // Description, classification, rate and sale price are copied from the product as it is now.
    // Quantity and cost come from the caller; the product's own custo and estoque are not used.
    ItemInventario i;
    i.data = periodo.data;
    i.posterior = periodo.posterior;
    i.ano = periodo.ano;
    i.mes = periodo.mes;
    i.tipo = p->tipo;
    // The code found, not the text given: cod may have been a barcode, and the duplicate test and
    // later changes to the row go by product code.
    i.codproduto = p->codigo;
    i.produto = p->produto;
    i.unidade = p->unidade;
    i.cst = p->cst;
    i.aliquota = p->aliquota;
    i.venda = p->venda;
    i.estoque = estoque;
    i.custo = custo;
    i.total = totalItemInventario(estoque, custo);
    // The duplicate test and the insert share one posting. The refusal is thrown from inside it,
    // before the insert is reached.
    core::postar(conexao, [&] {
        db::Consulta existe(conexao, QStringLiteral("select first 1 1 from inventario where ano = :ANO and mes = :MES "
                                                    "and codproduto = :COD"));
        existe.param(QStringLiteral("ANO"), i.ano).param(QStringLiteral("MES"), i.mes)
            .param(QStringLiteral("COD"), i.codproduto);
        if (existe.proxima())
            throw ErroInventario(QStringLiteral("Este produto já está lançado para este período! Favor verificar!"),
                                 QStringLiteral("Atenção"));
        // The placeholders follow the order of kColunas one by one, from :DATA for DATA to :TOTAL
        // for TOTAL.
        db::Consulta ins(conexao, QStringLiteral("insert into inventario (") + kColunas
                                      + QStringLiteral(") values (:DATA, :POSTERIOR, :ANO, :MES, :TIPO, :COD, "
                                                       ":PRODUTO, :UNIDADE, :CST, :ALIQUOTA, :ESTOQUE, :CUSTO, "
                                                       ":VENDA, :TOTAL)"));
        // The later date is optional: an invalid QDate is bound as an empty QVariant, so
        // DATA_POSTERIOR becomes null.
        ins.param(QStringLiteral("DATA"), i.data)
            .param(QStringLiteral("POSTERIOR"), i.posterior.isValid() ? QVariant(i.posterior) : QVariant())
            .param(QStringLiteral("ANO"), i.ano).param(QStringLiteral("MES"), i.mes)
            .param(QStringLiteral("TIPO"), i.tipo).param(QStringLiteral("COD"), i.codproduto)
            .param(QStringLiteral("PRODUTO"), i.produto).param(QStringLiteral("UNIDADE"), i.unidade)
            .param(QStringLiteral("CST"), i.cst).param(QStringLiteral("ALIQUOTA"), i.aliquota)
            .param(QStringLiteral("ESTOQUE"), i.estoque).param(QStringLiteral("CUSTO"), i.custo)
            .param(QStringLiteral("VENDA"), i.venda).param(QStringLiteral("TOTAL"), i.total);
        ins.executar();
    });
    // The same values that were bound to the insert, so the caller can show the row without
    // reading it again.
    return i;
}

bool excluirDoInventario(db::Conexao& conexao, int ano, int mes, const QString& codproduto) {
    // The result tells whether a row went. Where two rows share a code, each call removes one, so
    // clearing both takes two calls.
    return core::postarComResultado(conexao, [&] {
        // rows of an older double generation share the code: one of them goes
        db::Consulta q(conexao, QStringLiteral("delete from inventario where ano = :ANO and mes = :MES "
                                               "and codproduto = :COD rows 1"));
        q.param(QStringLiteral("ANO"), ano).param(QStringLiteral("MES"), mes).param(QStringLiteral("COD"), codproduto);
        return q.executar() > 0;
    });
}

void alterarItemInventario(db::Conexao& conexao, const ItemInventario& item) {
    core::postar(conexao, [&] {
        // The period and code in the item only locate the row; they are not changed. The item's
        // own total is ignored and worked out again from quantity and cost, so a stale one does no
        // harm. If nothing matches, nothing is written and the caller is not told.
        db::Consulta q(conexao, QStringLiteral("update inventario set ESTOQUE = :ESTOQUE, CUSTO = :CUSTO, "
                                               "TOTAL = :TOTAL where ano = :ANO and mes = :MES and codproduto = :COD"));
        q.param(QStringLiteral("ESTOQUE"), item.estoque).param(QStringLiteral("CUSTO"), item.custo)
            .param(QStringLiteral("TOTAL"), totalItemInventario(item.estoque, item.custo))
            .param(QStringLiteral("ANO"), item.ano)
            .param(QStringLiteral("MES"), item.mes).param(QStringLiteral("COD"), item.codproduto);
        q.executar();
    });
}

void zerarInventario(db::Conexao& conexao, int ano, int mes) {
    core::postar(conexao, [&] {
        // CUSTO and VENDA stay, so the list keeps its prices for a new count. TOTAL is set along
        // with ESTOQUE because it is a stored column and would otherwise keep the old product.
        db::Consulta q(conexao, QStringLiteral("update inventario set ESTOQUE = 0, TOTAL = 0 "
                                               "where ano = :ANO and mes = :MES"));
        q.param(QStringLiteral("ANO"), ano).param(QStringLiteral("MES"), mes);
        q.executar();
    });
}

void excluirInventario(db::Conexao& conexao, int ano, int mes) {
    core::postar(conexao, [&] {
        // Removes the rows of the whole period, whereas excluirDoInventario takes one row of one
        // product.
        db::Consulta q(conexao, QStringLiteral("delete from inventario where ano = :ANO and mes = :MES"));
        q.param(QStringLiteral("ANO"), ano).param(QStringLiteral("MES"), mes);
        q.executar();
    });
}

int truncarInventario(db::Conexao& conexao, int ano, int mes) {
    return core::postarComResultado(conexao, [&] {
        // The rows are gathered first and the inner block ends the select before the first update,
        // so no cursor is still reading the table while its rows change.
        std::vector<std::tuple<QString, double, core::Moeda>> linhas;  // code, stock, cost
        {
            db::Consulta q(conexao, QStringLiteral("select CODPRODUTO, ESTOQUE, CUSTO from inventario "
                                                   "where ano = :ANO and mes = :MES"));
            q.param(QStringLiteral("ANO"), ano).param(QStringLiteral("MES"), mes);
            while (q.proxima())
                linhas.emplace_back(q.texto(QStringLiteral("CODPRODUTO")), q.real(QStringLiteral("ESTOQUE")),
                                    q.moeda(QStringLiteral("CUSTO")));
        }
        // One statement serves the whole loop; only its parameters change from row to row.
        db::Consulta up(conexao, QStringLiteral("update inventario set CUSTO = :CUSTO, TOTAL = :TOTAL "
                                                "where ano = :ANO and mes = :MES and codproduto = :COD"));
        for (const auto& [cod, estoque, custo] : linhas) {
            // Cuts instead of rounding: 12,349 becomes 12,34, and with a stock of 3 the new TOTAL
            // is 37,02.
            const core::Moeda novo = custo.truncar(2);
            up.param(QStringLiteral("CUSTO"), novo).param(QStringLiteral("TOTAL"), totalItemInventario(estoque, novo))
                .param(QStringLiteral("ANO"), ano).param(QStringLiteral("MES"), mes).param(QStringLiteral("COD"), cod);
            up.executar();
        }
        // Counts the rows read, including those whose cost already had two decimals.
        return static_cast<int>(linhas.size());
    });
}

QByteArray layoutLivroInventario() {
    // The ":/" prefix names a Qt resource built into the program, so this layout needs no file on
    // disk.
    QFile f(QStringLiteral(":/produtos/f000126.xml"));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

QString caminhoDadosLivro() {
    // Based on the program's directory, not the current one, so the file is the same wherever the
    // program is started from.
    return QDir(platform::sDiretorioAplicacao()).filePath(QStringLiteral("bd/eDI.inf"));
}

DadosLivro lerDadosLivro(const QString& arquivo) {
    DadosLivro d;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return d;
    // The position is the file's key minus one: the line with key 4 fills registroJunta.
    // gravarDadosLivro lists the fields in the same order, and the two must change together.
    QString* campos[] = {&d.numero, &d.contador, &d.crc, &d.registroJunta, &d.dataRegistro, &d.junta,
                         &d.dataInventario};
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString linha = in.readLine();
        // Also guards the at(0) below, which needs at least one character.
        if (linha.isEmpty())
            continue;
        // digitValue() gives -1 for a character that is not a digit, so such lines fail the range
        // test just as 0, 8 and 9 do.
        const int chave = linha.at(0).digitValue();
        // "3ABC" puts "ABC" in crc. At most 99 characters after the key are kept, and if a key
        // repeats, the last line wins.
        if (chave >= 1 && chave <= 7)
            *campos[chave - 1] = linha.mid(1, 99);
    }
    return d;
}

void gravarDadosLivro(const QString& arquivo, const DadosLivro& d) {
    // Creates the folder when it is missing; without it the open below would fail.
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    // QSaveFile writes to a temporary file and replaces the real one only in commit(), so a
    // failure before that leaves the previous data in place.
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        throw core::Erro(QStringLiteral("Não foi possível gravar ") + arquivo + QStringLiteral(": ") + f.errorString());
    const QString campos[] = {d.numero, d.contador, d.crc, d.registroJunta, d.dataRegistro, d.junta, d.dataInventario};
    QByteArray bytes;
    // The key stands directly before the text: a numero of "000012" becomes the line "1000012". An
    // empty field still gets its line, holding just the key, and reads back as empty.
    for (int i = 0; i < 7; ++i)
        bytes += (QString::number(i + 1) + campos[i] + QLatin1Char('\n')).toUtf8();
    f.write(bytes);
    // A failed write needs no test of its own: QSaveFile remembers the error and commit() then
    // returns false.
    if (!f.commit())
        throw core::Erro(QStringLiteral("Não foi possível gravar ") + arquivo + QStringLiteral(": ") + f.errorString());
}

QString numeroLivro(const QString& digitado) {
    const QString t = digitado.trimmed();
    // An empty field stays empty, unlike in codigoInventario, so a book without a number does not
    // print zeros. "12" gives "000012", and a longer text is not cut.
    return t.isEmpty() ? t : t.rightJustified(6, QLatin1Char('0'));
}

QString localDataLivro(const QString& cidade, const QDate& data) {
    // Day and month names come out in Portuguese whatever the system language. The day has no
    // leading zero: 5, not 05.
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    return cidade + QStringLiteral(", ") + br.toString(data, QStringLiteral("dddd")) + QStringLiteral(", ")
           + QString::number(data.day()) + QStringLiteral(" de ") + br.toString(data, QStringLiteral("MMMM"))
           + QStringLiteral(" de ") + QString::number(data.year());
}

std::vector<platform::Dataset> dadosLivroInventario(db::Conexao& conexao, int ano, int mes) {
    platform::Dataset itens;
    itens.nome = QStringLiteral("fsinventario");
    // Each row pushed below gives its values by position, so this list and the push_back must keep
    // the same order and length.
    itens.campos = QStringList{QStringLiteral("CODPRODUTO"), QStringLiteral("PRODUTO"), QStringLiteral("TIPO"),
                               QStringLiteral("UNIDADE"), QStringLiteral("CST"), QStringLiteral("ALIQUOTA"),
                               QStringLiteral("ALIQUOTA_TEXTO"), QStringLiteral("ESTOQUE"), QStringLiteral("CUSTO"),
                               QStringLiteral("TOTAL"), QStringLiteral("nome_aliquota")};
    // sums keyed in the book's order: classification, CST, rate
    std::map<std::tuple<QString, QString, double>, core::Moeda> porAliquota;
    std::map<QString, core::Moeda> porTipo;
    // The order keeps the rows of one classification, CST and rate together, so nome_aliquota
    // changes only where a group ends.
    db::Consulta q(conexao, QStringLiteral("select ") + kColunas
                                + QStringLiteral(" from inventario where ano = :ANO and mes = :MES "
                                                 "order by TIPO, CST, ALIQUOTA, PRODUTO"));
    q.param(QStringLiteral("ANO"), ano).param(QStringLiteral("MES"), mes);
    // Used for the item rows and the summary alike, so both print the same text: CST 060 at 18
    // shows "ST", CST 000 at 18 shows "18,00%".
    auto textoAliquota = [](const QString& cst, double aliquota) {
        return cst.startsWith(QStringLiteral("060")) ? QStringLiteral("ST") : percentual(aliquota);
    };
    while (q.proxima()) {
        const ItemInventario i = lerItem(q);
        // the book prints each total in cents: the page, group and grand sums add those printed figures
        const core::Moeda total = i.total.arredondar(2);
        // The last value is the group key in text form and uses the numeric rate even where the
        // printed text is "ST": tipo "00", CST "060" and rate 18 give "0006018,00%".
        itens.linhas.push_back({i.codproduto, i.produto, i.tipo, i.unidade, i.cst, i.aliquota,
                                textoAliquota(i.cst, i.aliquota), i.estoque, i.custo.toDouble(), total.toDouble(),
                                i.tipo + i.cst + percentual(i.aliquota)});
        // A key seen for the first time starts from a default Moeda. The rounded total is added,
        // not i.total, so each sum agrees with the lines printed above it.
        porAliquota[{i.tipo, i.cst, i.aliquota}] += total;
        porTipo[i.tipo] += total;
    }
    platform::Dataset resumo;
    resumo.nome = QStringLiteral("fsresumo");
    resumo.campos = QStringList{QStringLiteral("TIPO"), QStringLiteral("CST"), QStringLiteral("ALIQUOTA"),
                                QStringLiteral("ALIQUOTA_TEXTO"), QStringLiteral("TOTAL")};
    // The map walks its keys in order, so the summary needs no sorting. Sums become double only
    // here, after all the adding is done in Moeda.
    for (const auto& [chave, total] : porAliquota)
        resumo.linhas.push_back({std::get<0>(chave), std::get<1>(chave), std::get<2>(chave),
                                 textoAliquota(std::get<1>(chave), std::get<2>(chave)), total.toDouble()});
    platform::Dataset resumoTipo;
    resumoTipo.nome = QStringLiteral("fsresumo_tipo");
    resumoTipo.campos = QStringList{QStringLiteral("TIPO"), QStringLiteral("TOTAL")};
    for (const auto& [tipo, total] : porTipo)
        resumoTipo.linhas.push_back({tipo, total.toDouble()});
    // A period without rows still gives the three datasets, with their fields and no lines.
    return {itens, resumo, resumoTipo};
}

platform::Documento montarLivroInventario(db::Conexao& Conexao, db::Conexao& ConexaoLocal, int ano, int mes,
                                         const DadosLivro& dados, const QString& cidade) {
    // Indexes start at 0, so LINHA[8] is the report's LINHA9. LINHA[1] is not set here.
    core::LinhaRelatorio linha;
    linha.LINHA[0] = dados.numero;
    linha.LINHA[2] = dados.registroJunta;
    linha.LINHA[3] = dados.dataRegistro;
    linha.LINHA[4] = dados.contador;
    linha.LINHA[5] = dados.crc;
    linha.LINHA[6] = dados.dataInventario;
    linha.LINHA[7] = dados.junta;
    // The date is typed text, and only the form dd/MM/yyyy with a real date is understood:
    // "31/12/2025" is written out in words, while "31/12" leaves the city alone. LINHA[6] carries
    // the text as typed either way.
    const QDate data = QDate::fromString(dados.dataInventario, QStringLiteral("dd/MM/yyyy"));
    linha.LINHA[8] = data.isValid() ? localDataLivro(cidade, data) : cidade;
    // Has to come before datasetRelatorio below, which takes its data from the same local
    // connection.
    core::gravarLinhaRelatorio(ConexaoLocal, linha);
    platform::Dados d;
    // one row under the opening term, so the book's first group starts on the next page
    platform::Dataset abertura;
    abertura.nome = QStringLiteral("fsabertura");
    abertura.campos = QStringList{QStringLiteral("LINHA")};
    abertura.linhas.push_back({1});
    d.definir(abertura);
    // The datasets belong to the temporary vector, so they can be moved out instead of copied.
    for (platform::Dataset& ds : dadosLivroInventario(Conexao, ano, mes))
        d.definir(std::move(ds));
    d.definir(core::datasetRelatorio(ConexaoLocal));
    d.definir(core::datasetEmitente(Conexao));
    // The lambda supplies the program's own layout for when there is no rel/f000126.
    const platform::Modelo modelo = platform::abrirModelo(QStringLiteral("rel\\f000126.fr3"),
                                                          platform::SemModelo::LayoutProprio,
                                                          [] { return platform::lerModelo(layoutLivroInventario()); });
    return platform::montar(modelo, d);
}

}  // namespace produtos
