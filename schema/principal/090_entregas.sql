-- Deliveries of sold goods: one row per delivery event of one product of one
-- sale, only ever inserted. CODVENDA "000000" for a loose delivery that belongs
-- to no sale. Per client, product, sale and sale date the sums of qtde_vendida
-- and QTDE_ENTREGUE give what was sold and what was handed over.
CREATE TABLE c000115 (
  CODVENDA      VARCHAR(6),
  CODPRODUTO    VARCHAR(6),
  QTDE_ENTREGUE DOUBLE PRECISION,
  qtde_vendida  DOUBLE PRECISION,
  CODCLIENTE    VARCHAR(6),
  DATA_VENDA    DATE,
  DATA_ENTREGA  TIMESTAMP
);
CREATE INDEX IX_C000115_CLIENTE ON c000115 (CODCLIENTE, CODPRODUTO);
CREATE INDEX IX_C000115_VENDA ON c000115 (CODVENDA);
