#include "sped_conferencia.h"

#include <QFile>
#include <QMap>

namespace teste {

namespace {

// Field kinds: N numeric, X text, D a date, P a date of the period, M month
// and year, then the width.
const QMap<QString, const char*>& campos() {
    static const QMap<QString, const char*> t{
        {"10", "N14 X14 X35 X30 X2 N10 P8 P8 X1 X1 X1"},
        {"11", "X34 N5 X22 X15 N8 X28 N12"},
        {"50", "N14 X14 P8 X2 N2 X3 N6 N4 X1 N13 N13 N13 N13 N13 N4 X1"},
        {"51", "N14 X14 P8 X2 X3 N6 N4 N13 N13 N13 N13 X20 X1"},
        {"53", "N14 X14 P8 X2 N2 X3 N6 N4 X1 N13 N13 N13 X1 X1 X29"},
        {"54", "N14 N2 X3 N6 N4 X3 N3 X14 N11 N12 N12 N12 N12 N12 N4"},
        {"55", "N14 X14 P8 X2 X2 N3 N4 X20 N13 D8 M6 X30"},
        {"60M", "P8 X20 N3 X2 N6 N6 N6 N3 N16 N16 X37"},
        {"60A", "P8 X20 X4 N12 X79"},
        {"60D", "P8 X20 X14 N13 N16 N16 X4 N13 X19"},
        {"60I", "P8 X20 X2 N6 N3 X14 N13 N13 N12 X4 N12 X16"},
        {"60R", "M6 X14 N13 N16 N16 X4 X54"},
        {"61", "X14 X14 P8 N2 X3 X2 N6 N6 N13 N13 N12 N13 N13 N4 X1"},
        {"61R", "M6 X14 N13 N16 N16 N4 X54"},
        {"70", "N14 X14 P8 X2 N2 X1 X2 N6 N4 N13 N14 N14 N14 N14 N1 X1"},
        {"71", "N14 X14 P8 X2 N2 X1 X2 N6 X2 N14 X14 D8 X2 X3 N6 N14 X12"},
        {"74", "D8 X14 N13 N13 X1 N14 X14 X2 X45"},
        {"75", "P8 P8 X14 X8 X53 X6 N5 N4 N5 N13"},
    };
    return t;
}

bool digitos(QStringView t) {
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return false;
    return !t.isEmpty();
}

QString tipoDaLinha(const QString& linha) {
    const QString dois = linha.left(2);
    if ((dois == QStringLiteral("60") || dois == QStringLiteral("61")) && linha.size() > 2 && linha.at(2).isLetter())
        return linha.left(3);
    return dois;
}

}  // namespace

QString conferirLinhaSintegra(const QString& linha, const QDate& inicio, const QDate& fim) {
    if (linha.size() != 126)
        return QStringLiteral("%1 characters").arg(linha.size());
    for (QChar c : linha)
        if (c.unicode() < 32 || c.unicode() > 126)
            return QStringLiteral("a character outside ASCII");
    const QString tipo = tipoDaLinha(linha);
    if (tipo == QStringLiteral("90")) {
        if (!digitos(QStringView(linha).mid(2, 14)) || !digitos(QStringView(linha).mid(125, 1)))
            return QStringLiteral("90: CNPJ or line count");
        return {};
    }
    const auto it = campos().constFind(tipo);
    if (it == campos().constEnd())
        return QStringLiteral("unknown type ") + tipo;
    qsizetype pos = tipo.size();
    for (const QString& c : QString::fromLatin1(*it).split(u' ')) {
        const int largura = c.mid(1).toInt();
        const QStringView v = QStringView(linha).mid(pos, largura);
        const QChar k = c.at(0);
        if (k != u'X' && !digitos(v))
            return QStringLiteral("%1 at %2: \"%3\" not digits").arg(tipo).arg(pos + 1).arg(v.toString());
        if (k == u'D' || k == u'P') {
            const QDate d = QDate::fromString(v.toString(), QStringLiteral("yyyyMMdd"));
            if (!d.isValid())
                return QStringLiteral("%1 at %2: invalid date").arg(tipo).arg(pos + 1);
            if (k == u'P' && inicio.isValid() && (d < inicio || d > fim))
                return QStringLiteral("%1 at %2: date outside the period").arg(tipo).arg(pos + 1);
        }
        if (k == u'M') {
            const int mes = v.left(2).toInt();
            if (mes < 1 || mes > 12)
                return QStringLiteral("%1 at %2: month").arg(tipo).arg(pos + 1);
        }
        pos += largura;
    }
    if (pos != 126)
        return QStringLiteral("%1: the fields add up to %2").arg(tipo).arg(pos);
    return {};
}

QString conferirArquivoSintegra(const QStringList& linhas, const QDate& inicio, const QDate& fim) {
    if (linhas.size() < 3 || !linhas.first().startsWith(QStringLiteral("10")) || !linhas.last().startsWith(QStringLiteral("90")))
        return QStringLiteral("the file does not open with 10 and close with 90");
    QMap<QString, int> contagem;
    QStringList pares;
    int noventa = 0;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const QString& l = linhas[i];
        if (const QString e = conferirLinhaSintegra(l, inicio, fim); !e.isEmpty())
            return QStringLiteral("line %1: %2").arg(i + 1).arg(e);
        const QString dois = l.left(2);
        if (dois == QStringLiteral("90")) {
            ++noventa;
            if (l.mid(2, 28) != linhas.first().mid(2, 28))
                return QStringLiteral("line %1: 90 without the informant's CNPJ and IE").arg(i + 1);
            for (qsizetype p = 30; p + 10 <= 125 && l.at(p) != u' '; p += 10)
                pares.append(l.mid(p, 10));
        } else {
            if (noventa > 0)
                return QStringLiteral("line %1 after a 90").arg(i + 1);
            if (dois.toInt() >= 50)
                ++contagem[dois];
        }
    }
    QStringList esperados;
    for (auto it = contagem.constBegin(); it != contagem.constEnd(); ++it)
        esperados.append(it.key() + QString::number(it.value()).rightJustified(8, u'0'));
    esperados.append(QStringLiteral("99") + QString::number(linhas.size()).rightJustified(8, u'0'));
    if (pares != esperados)
        return QStringLiteral("90 pairs %1, the file gives %2").arg(pares.join(u' '), esperados.join(u' '));
    for (qsizetype i = linhas.size() - noventa; i < linhas.size(); ++i)
        if (linhas[i].at(125) != QChar(u'0' + noventa))
            return QStringLiteral("line %1: position 126 is not the number of 90 lines").arg(i + 1);
    return {};
}

QStringList lerArquivoSintegra(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("no file")};
    const QByteArray bytes = f.readAll();
    if (!bytes.endsWith("\r\n"))
        return {QStringLiteral("the last line has no CR LF")};
    QStringList linhas = QString::fromLatin1(bytes.chopped(2)).split(QStringLiteral("\r\n"));
    for (const QString& l : linhas)
        if (l.contains(u'\r') || l.contains(u'\n'))
            return {QStringLiteral("a line break other than CR LF")};
    return linhas;
}

}  // namespace teste

namespace teste {

namespace {

// "a-b NAME" a named field; "a-b _" blanks; "a-b 0" the amount zero of the
// width ("0x3": three of them); "a-b =TEXT" that text. A single position is "a".
const QStringList& especificacao(ArquivoContabil a) {
    static const QStringList terceiros{
        "1-3 =TRC", "4-10 _", "11 PESSOA", "12-25 DOCUMENTO", "26-85 NOME", "86-105 APELIDO", "106-115 _",
        "116-175 LOGRADOURO", "176-185 =SN        ", "186-205 COMPLEMENTO", "206-214 CEP", "215-244 BAIRRO",
        "245-274 MUNICIPIO", "275-276 UF", "277-284 DATA", "285-289 DDD", "290-299 TELEFONE", "300-304 DDDFAX",
        "305-314 FAX", "315-364 EMAIL", "365-424 HOMEPAGE", "425-444 IE", "445-464 _", "465-474 CNAE",
        "475-492 RG", "493-497 RGORGAO", "498-499 RGESTADO", "500-507 RGEMISSAO", "508 SEXO", "509-512 =1058",
        "513-517 IBGE", "518-603 _", "604-613 MUNICIPIOIBGE"};
    static const QStringList entrada{
        "1-4 _", "5-18 CNPJ", "19-24 LANCAMENTO", "25-30 EMISSAO", "31-36 NUMERO", "37-39 ESPECIE", "40-42 SERIE",
        "43-51 _", "52-65 TOTAL_PRODUTOS", "66-79 BASE_ICMS", "80-93 VALOR_ICMS", "94-107 ICMS_ISENTO",
        "108-121 ICMS_OUTRAS", "122-135 0", "136-140 0", "141-154 BASE_ICMS2", "155-168 IPI", "169-210 0x3",
        "211-224 TOTAL_NOTA", "225 =0", "226-227 INTEGRACAO", "228-230 = 00", "231-278 0x4", "279-498 _",
        "499-516 IE", "517-518 UF", "519 =1", "520-524 _", "525-538 0", "539-544 _", "545-558 0", "559-563 _",
        "564-577 0", "578-582 _", "583-610 0x2", "611-623 _", "624-627 CFOP", "628-637 MUNICIPIOIBGE",
        "638-778 _", "779-782 =000 ", "783-784 _", "785-812 0x2", "813-818 =00000 ", "819-825 _", "826-839 FRETE",
        "840-853 SEGURO", "854-867 OUTRAS", "868-872 _", "873 =0", "874-878 _",
        "879-908 =000000000 000000000 000000000 ", "909-932 _", "933-960 0x2", "961-968 0", "969-982 0",
        "983-1099 _"};
    static const QStringList saida{
        "1-3 =NF ", "4-6 SERIE", "7-12 NUMERO", "13-18 NUMERO2", "19 _", "20-25 SAIDA", "26-33 _",
        "34-47 TOTAL_NOTA", "48-61 VALOR_PRODUTOS", "62-75 BASE_CALCULO", "76-89 VALOR_ICMS",
        "90-103 VALOR_ISENTO_ICMS", "104-117 OUTRAS_DESPESAS", "118-131 BASE_CALCULO2", "132-145 VALOR_TOTAL_IPI",
        "146-187 0x3", "188-192 ALIQUOTA", "193-197 _", "198-253 0x4", "254-267 CPF", "268-272 _", "273-274 UF",
        "275-284 MUNICIPIOIBGE", "285-568 _", "569 OPERACAO", "570-583 OS_TOTAL_GERAL", "584-733 _",
        "734-737 CFOP", "738-743 =00 00 ", "744-879 _", "880-883 INTEGRACAO", "884-885 _", "886-895 =0000000000",
        "896-923 0x2", "924-929 =00000 ", "930 CANCELADA", "931-935 _", "936-949 FRETE", "950-963 SEGURO",
        "964-977 OUTRAS_DESPESAS2", "978-982 _", "983 =0", "984-988 _",
        "989-1028 =000000000 000000000 000000000 000000000 ", "1029-1033 =0000 ", "1034-1151 _", "1152-1156 0",
        "1157-1184 0x2", "1185-1251 _", "1252-1265 0", "1266-1340 _", "1341-1354 0", "1355-1362 0",
        "1363-1376 0", "1377-1500 _"};
    static const QStringList faturas{
        "1-2 =01", "3-16 CNPJ", "17-18 UF", "19-38 IE", "39-44 SERIE", "45-50 _", "51-60 NOTAFISCAL", "61-63 =00 ",
        "64-71 ESCRITURACAO", "72-91 DOCUMENTO", "92-99 VENCIMENTO", "100-113 VALOR", "114-169 0x4",
        "170-183 VALOR2", "184-191 _", "192-205 0", "206-221 _", "222-235 VALORPAGO", "236-246 0", "247-260 0",
        "261-271 0", "272-285 0", "286-296 0", "297-302 0", "303 =S"};
    static const QStringList reducao = [] {
        QStringList r{"1-8 DATA", "9 =0", "10-12 ORDEM", "13-32 _", "33-52 SERIE", "53-58 INICIO", "59-64 FIM",
                      "65-118 _", "119-124 CONTADORZ", "125-154 _", "155-160 REINICIO", "161-172 _",
                      "173-189 TOTAL_INICIO_DIA", "190-206 TOTAL_FINAL_DIA", "207-220 TOTAL_DIA",
                      "221-234 CANCELAMENTO", "235-248 DESCONTO", "249-290 0x3", "291-304 SUBSTITUICAO",
                      "305-318 ISENTO", "319-332 NAO_INCIDENCIA", "333-374 0x3", "375-388 _"};
        for (int i = 0; i < 5; ++i)
            r << QStringLiteral("%1-%2 ALIQUOTA%3").arg(389 + 7 * i).arg(395 + 7 * i).arg(i + 1);
        r << "424-444 0x3" << "445-458 _";
        for (int i = 0; i < 5; ++i)
            r << QStringLiteral("%1-%2 PARCIAL%3").arg(459 + 14 * i).arg(472 + 14 * i).arg(i + 1);
        r << "529-570 0x3" << "571-598 _";
        for (int i = 0; i < 5; ++i)
            r << QStringLiteral("%1-%2 BASE%3").arg(599 + 14 * i).arg(612 + 14 * i).arg(i + 1);
        r << "669-710 0x3" << "711-768 _" << "769-817 0x7" << "818-826 _" << "827-924 0x7" << "925-966 _"
          << "967-1064 0x7" << "1065-1106 _" << "1107-1204 0x7" << "1205-1246 _" << "1247-1344 0x7"
          << "1345-1386 _" << "1387-1484 0x7" << "1485-7145 _";
        return r;
    }();
    switch (a) {
    case ArquivoContabil::Terceiros: return terceiros;
    case ArquivoContabil::NotaEntrada: return entrada;
    case ArquivoContabil::NotaSaida: return saida;
    case ArquivoContabil::Faturas: return faturas;
    case ArquivoContabil::ReducaoZ: break;
    }
    return reducao;
}

QString zero(int largura) { return QString(largura - 3, u'0') + QStringLiteral(".00"); }

}  // namespace

RegistroContabil lerRegistroContabil(ArquivoContabil arquivo, const QString& linha) {
    RegistroContabil r;
    int esperado = 1;
    for (const QString& item : especificacao(arquivo)) {
        const qsizetype espaco = item.indexOf(u' ');
        const QString faixa = item.left(espaco), conteudo = item.mid(espaco + 1);
        const int inicio = faixa.section(u'-', 0, 0).toInt();
        const int fim = faixa.contains(u'-') ? faixa.section(u'-', 1, 1).toInt() : inicio;
        if (inicio != esperado) {
            r.erro = QStringLiteral("layout table: %1 does not follow %2").arg(faixa).arg(esperado - 1);
            return r;
        }
        esperado = fim + 1;
        const QString valor = linha.mid(inicio - 1, fim - inicio + 1);
        QString fixo;
        if (conteudo == QStringLiteral("_")) {
            fixo = QString(fim - inicio + 1, u' ');
        } else if (conteudo.startsWith(u'=')) {
            fixo = conteudo.mid(1);
        } else if (conteudo.startsWith(u'0')) {
            const int vezes = conteudo.size() > 1 ? conteudo.mid(2).toInt() : 1;
            fixo = zero((fim - inicio + 1) / vezes).repeated(vezes);
        } else {
            r.campos.insert(conteudo, valor);
            continue;
        }
        if (fixo.size() != fim - inicio + 1)
            r.erro = QStringLiteral("layout table: %1 has %2 characters").arg(faixa).arg(fixo.size());
        else if (valor != fixo && r.erro.isEmpty())
            r.erro = QStringLiteral("%1: \"%2\" instead of \"%3\"").arg(faixa, valor, fixo);
    }
    if (r.erro.isEmpty() && linha.size() != esperado - 1)
        r.erro = QStringLiteral("%1 characters instead of %2").arg(linha.size()).arg(esperado - 1);
    return r;
}

}  // namespace teste
