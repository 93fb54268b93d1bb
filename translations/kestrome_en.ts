<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_TW">
<context>
    <name>BatchHabits</name>
    <message>
        <source>無法建立檔案 %1：%2</source>
        <translation>Cannot create file %1: %2</translation>
    </message>
    <message>
        <source>這些結果是在表格重新載入之前算出的，不是表格中現有各列的結果。</source>
        <translation>The results were computed before the grid was loaded again; they are not the results of the rows now in the grid.</translation>
    </message>
    <message>
        <source>第 %1 至 %2 列沒有結果</source>
        <translation>rows %1 to %2 have no line</translation>
    </message>
    <message>
        <source>第 %1 列沒有結果</source>
        <translation>row %1 has no line</translation>
    </message>
    <message>
        <source>結果清單停在第 %1 列，該列計算失敗；%2。</source>
        <translation>The result list stops at row %1, where the computation failed; %2.</translation>
    </message>
    <message>
        <source>仍要儲存這份清單嗎？</source>
        <translation>Save the list anyway?</translation>
    </message>
    <message>
        <source>文字檔 (*.txt)</source>
        <translation>Text files (*.txt)</translation>
    </message>
    <message>
        <source>Excel 用的 CSV，逗號分隔，UTF-8 (*.csv)</source>
        <translation>CSV for Excel, comma-separated, UTF-8 (*.csv)</translation>
    </message>
    <message>
        <source>儲存結果</source>
        <translation>Save results</translation>
    </message>
    <message>
        <source>所有檔案 (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>貼上</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>剪貼簿中沒有可載入的文字</source>
        <translation>The clipboard holds no text to load</translation>
    </message>
    <message>
        <source>儲存結果…</source>
        <translation>Save results…</translation>
    </message>
    <message>
        <source>全部複製</source>
        <translation>Copy all</translation>
    </message>
</context>
<context>
    <name>FileDrop</name>
    <message>
        <source>一次只能拖放一個點位檔；拖放了 %1 項</source>
        <translation>Drop one point file at a time; %1 items were dropped</translation>
    </message>
    <message>
        <source>只能載入本機上的檔案：%1</source>
        <translation>Only a file on this computer can be loaded: %1</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>語言 (&amp;L):</source>
        <translation>&amp;Language:</translation>
    </message>
    <message>
        <source>下次開啟視窗時生效</source>
        <translation>Takes effect the next time the window opens</translation>
    </message>
</context>
<context>
    <name>TablePage</name>
    <message>
        <source>無法轉換的列要怎麼寫入輸出檔</source>
        <translation>How rows that cannot be converted are written to the output file</translation>
    </message>
    <message>
        <source>保留原樣 (預設)</source>
        <translation>Keep as they are (default)</translation>
    </message>
    <message>
        <source>清空坐標欄</source>
        <translation>Empty the coordinate fields</translation>
    </message>
    <message>
        <source>略去該列</source>
        <translation>Leave the row out</translation>
    </message>
    <message>
        <source>失敗的列(&amp;B):</source>
        <translation>Failed rows (&amp;B):</translation>
    </message>
    <message>
        <source>無法轉換的列預設照原樣寫入，坐標未經轉換：例如 TWD97 之間的一列 TWD67 仍是 TWD67。每一列失敗都列在下方的訊息中。</source>
        <translation>Rows that cannot be converted are written as they were by default, their coordinates unconverted: a TWD67 row among TWD97 rows stays TWD67. Every failed row is listed in the messages below.</translation>
    </message>
    <message>
        <source>貼上的列存在暫存檔，關閉視窗後即刪除，下列指令無法在別處重跑；請先把這些列存成檔案：</source>
        <translation>The pasted rows are in a temporary file, removed when the window closes, so the command below cannot be run again elsewhere; save the rows to a file first:</translation>
    </message>
    <message>
        <source>轉換尚未結束。要取消轉換並關閉視窗嗎？原有的輸出檔保持原樣。</source>
        <translation>The conversion has not finished. Cancel it and close the window? The existing output file is kept as it was.</translation>
    </message>
    <message>
        <source>上次轉換的點</source>
        <translation>the points of the last run</translation>
    </message>
    <message>
        <source>預覽的前 %1 列</source>
        <translation>the first %1 rows of the preview</translation>
    </message>
</context>
<context>
    <name>kestrome::FitPlot</name>
    <message>
        <source>殘差圖</source>
        <translation>Residual plot</translation>
    </message>
    <message>
        <source>共同點在 TWD97 TM2 平面上的位置，殘差以箭頭表示，依標示的倍數放大；離群點為紅色。滑鼠滾輪或 +/-：縮放；按兩下：顯示全部。</source>
        <translation>The common points on the TWD97 TM2 plane with their residuals as arrows, exaggerated as stated; outliers in red. Mouse wheel or +/-: zoom; double click: show all.</translation>
    </message>
    <message>
        <source>箭頭：殘差 × %1</source>
        <translation>Arrows: residuals × %1</translation>
    </message>
    <message>
        <source>尚未擬合。</source>
        <translation>No fit yet.</translation>
    </message>
    <message>
        <source>%1 點，箭頭為殘差的 %2 倍。</source>
        <translation>%1 points, arrows at %2 times their residuals.</translation>
    </message>
    <message>
        <source>離群點：%1。</source>
        <translation> Outlier: %1.</translation>
    </message>
</context>
<context>
    <name>kestrome::FitSheet</name>
    <message>
        <source>shift3：地心平移 dX dY dZ（同參數設定）</source>
        <translation>shift3: geocentric shift dX dY dZ (as the parameter bar&apos;s)</translation>
    </message>
    <message>
        <source>helmert7：七參數，坐標框架旋轉</source>
        <translation>helmert7: seven parameters, coordinate frame</translation>
    </message>
    <message>
        <source>plane4：TM2 平面上的相似轉換</source>
        <translation>plane4: similarity on the TM2 plane</translation>
    </message>
    <message>
        <source>affine6：TM2 平面上的仿射轉換</source>
        <translation>affine6: affine transformation on the TM2 plane</translation>
    </message>
    <message>
        <source>共同點檔案：每行一點，依序為點名、TWD67 E N、TWD97 E N（或經度、緯度），以空白、Tab 或逗號分隔；# 之後為註解。檔案可拖放到本頁，從試算表複製的列可按 Ctrl+V 貼上。</source>
        <translation>Common-point file: one point per line, name, TWD67 E N, TWD97 E N (or longitudes and latitudes), separated by blanks, tabs or commas; # starts a comment. A file may be dropped on the page, and rows copied from a spreadsheet pasted with Ctrl+V.</translation>
    </message>
    <message>
        <source>選擇共同點檔案</source>
        <translation>Choose the common-point file</translation>
    </message>
    <message>
        <source>TM2 E N（參數設定的中央經線）</source>
        <translation>TM2 E N (central meridian of the parameter bar)</translation>
    </message>
    <message>
        <source>經度 緯度（度）</source>
        <translation>longitude latitude (degrees)</translation>
    </message>
    <message>
        <source>檔案中的坐標：參數設定之中央經線的 TM2 坐標，或經緯度</source>
        <translation>What the file&apos;s coordinates are: TM2 on the parameter bar&apos;s central meridian, or longitudes and latitudes</translation>
    </message>
    <message>
        <source>shift3 與 helmert7 取代兩坐標框架間的轉換；plane4 與 affine6 在 TM2 平面上轉換</source>
        <translation>shift3 and helmert7 replace the shift between the frames; plane4 and affine6 work on the TM2 plane</translation>
    </message>
    <message>
        <source>以共同點擬合模型 (Ctrl+Return)</source>
        <translation>Fit the model to the common points (Ctrl+Return)</translation>
    </message>
    <message>
        <source>參數</source>
        <translation>parameter</translation>
    </message>
    <message>
        <source>數值</source>
        <translation>value</translation>
    </message>
    <message>
        <source>單位</source>
        <translation>unit</translation>
    </message>
    <message>
        <source>標準誤差</source>
        <translation>standard error</translation>
    </message>
    <message>
        <source>備註</source>
        <translation>note</translation>
    </message>
    <message>
        <source>擬合參數</source>
        <translation>Fitted parameters</translation>
    </message>
    <message>
        <source>擬合的參數，與 PARAMS 檔所存相同，附標準誤差；「無法決定」：這些點只決定它與其他參數的組合</source>
        <translation>The fitted parameters as the PARAMS file holds them, with their standard errors; &quot;undetermined&quot;: the points fix only its combination with the others</translation>
    </message>
    <message>
        <source>點名</source>
        <translation>name</translation>
    </message>
    <message>
        <source>長度</source>
        <translation>length</translation>
    </message>
    <message>
        <source>剔除 dE</source>
        <translation>LOO dE</translation>
    </message>
    <message>
        <source>剔除 dN</source>
        <translation>LOO dN</translation>
    </message>
    <message>
        <source>剔除長度</source>
        <translation>LOO length</translation>
    </message>
    <message>
        <source>離群</source>
        <translation>outlier</translation>
    </message>
    <message>
        <source>殘差</source>
        <translation>Residuals</translation>
    </message>
    <message>
        <source>擬合值減已知的 TWD97 TM2 坐標，單位公尺；剔除：不用該點擬合所得的殘差（-：其餘的點無法決定模型）。離群點的剔除長度超過 RMS 的 3 倍。按欄名可排序。</source>
        <translation>Fitted minus given TWD97 TM2, metres; LOO: fitted without the point (-: the other points do not determine the model). An outlier&apos;s LOO length exceeds 3 times the RMS. Click a header to sort.</translation>
    </message>
    <message>
        <source>將參數存成 PARAMS 檔，供 kestrome-convert --transform 使用（與 kestrome-convert fit --output 寫出的檔案相同）</source>
        <translation>Save the parameters as a PARAMS file, for kestrome-convert --transform (the same file kestrome-convert fit --output writes)</translation>
    </message>
    <message>
        <source>將此轉換用於表格與圖層頁（尚未儲存時先儲存）</source>
        <translation>Make this transformation the table page&apos;s (saved first when it is not saved yet)</translation>
    </message>
    <message>
        <source>開啟共同點檔案</source>
        <translation>Open common points</translation>
    </message>
    <message>
        <source>共同點 (*.txt *.csv *.tsv *.dat)</source>
        <translation>Common points (*.txt *.csv *.tsv *.dat)</translation>
    </message>
    <message>
        <source>所有檔案 (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>儲存參數</source>
        <translation>Save parameters</translation>
    </message>
    <message>
        <source>轉換參數 (*.txt *.params)</source>
        <translation>Transformation parameters (*.txt *.params)</translation>
    </message>
    <message>
        <source>剪貼簿中沒有可擬合的列</source>
        <translation>The clipboard holds no rows to fit</translation>
    </message>
    <message>
        <source>已貼上 %1 列</source>
        <translation>%1 pasted rows</translation>
    </message>
    <message>
        <source>請選擇共同點檔案、將檔案拖放到本頁，或貼上資料列</source>
        <translation>Choose a common-point file, drop one on the page or paste rows</translation>
    </message>
    <message>
        <source>這些共同點分布的範圍太小，無法區分 helmert7 的旋轉與平移：參數超出範圍，不能儲存或使用。請改用 plane4 或 affine6。</source>
        <translation>The common points cover too small an area to separate the rotations of helmert7 from its translations: its parameters are out of range and cannot be saved or used. Use plane4 or affine6.</translation>
    </message>
    <message>
        <source>這些共同點分布的範圍太小，無法決定 %1 的參數：參數超出範圍，不能儲存或使用。請加入分布較廣的點。</source>
        <translation>The common points cover too small an area to determine the parameters of %1: they are out of range and cannot be saved or used. Add points spread more widely.</translation>
    </message>
    <message>
        <source>勾選的點已變更：按「擬合」以勾選的點重新擬合。</source>
        <translation>The checked points have changed: press Fit to fit the checked points again.</translation>
    </message>
    <message>
        <source>無法決定</source>
        <translation>undetermined</translation>
    </message>
    <message>
        <source>這些點無法決定此參數，只能決定它與其他參數的組合：其標準誤差達其界限的二十分之一以上。參數較少的模型較適合這些點。</source>
        <translation>The points do not determine this parameter, only its combination with the others: its standard error is a twentieth of its bounds or more. A model with fewer parameters suits these points better.</translation>
    </message>
    <message>
        <source>離群點</source>
        <translation>outlier</translation>
    </message>
    <message>
        <source>已排除</source>
        <translation>left out</translation>
    </message>
    <message>
        <source>勾選：用於擬合；取消勾選後按「擬合」，即不用此點重新擬合</source>
        <translation>Checked: used in the fit; uncheck it and press Fit to fit again without this point</translation>
    </message>
    <message>
        <source>%1，%2 點：單一坐標標準誤差 %3 m（多餘觀測數 %4，條件數 %5）；RMS %6 m；離群點 %7 個</source>
        <translation>%1 from %2 points: standard error of one coordinate %3 m (redundancy %4, condition number %5); RMS %6 m; %7 outlier(s)</translation>
    </message>
    <message numerus="yes">
        <source>；已排除 %n 點：%1</source>
        <translation>
            <numerusform>; %n point left out: %1</numerusform>
            <numerusform>; %n points left out: %1</numerusform>
        </translation>
    </message>
    <message>
        <source>離群點：%1（可取消勾選後重新擬合）</source>
        <translation>outliers: %1 (uncheck them and fit again)</translation>
    </message>
    <message>
        <source>這些點無法決定的參數：%1（參數較少的模型較適合這些點）</source>
        <translation>parameters the points do not determine: %1 (a model with fewer parameters suits these points better)</translation>
    </message>
    <message>
        <source>擬合結果可疑</source>
        <translation>Doubtful fit</translation>
    </message>
    <message>
        <source>這組參數可能不可靠：
・%1

仍要%2？</source>
        <translation>These parameters may not be reliable:
• %1

%2 all the same?</translation>
    </message>
    <message>
        <source>請先擬合轉換</source>
        <translation>Fit a transformation first</translation>
    </message>
    <message>
        <source>儲存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>參數檔會取代共同點檔案 %1</source>
        <translation>The parameters would replace the common-point file %1</translation>
    </message>
    <message>
        <source>無法建立檔案 %1</source>
        <translation>Cannot create file %1</translation>
    </message>
    <message>
        <source>沒有可使用此轉換的表格頁</source>
        <translation>There is no table page to use the transformation</translation>
    </message>
    <message>
        <source>用於表格轉換</source>
        <translation>Use for the table page</translation>
    </message>
    <message>
        <source>共同點分布的範圍不到要轉換範圍的 1/5：共同點外框的對角線 %1 公里，表格頁輸入 (%2) 外框的對角線 %3 公里；範圍外的點是外插的</source>
        <translation>The common points spread over less than 1/5 of what is to be converted: the diagonal of their box is %1 km, that of the table page's input (%2) %3 km; points beyond them are extrapolated</translation>
    </message>
</context>
<context>
    <name>kestrome::ResultBox</name>
    <message>
        <source>複製(&amp;C)</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>全選(&amp;A)</source>
        <translation>Select &amp;All</translation>
    </message>
</context>
<context>
    <name>kestrome::TableMap</name>
    <message>
        <source>轉換結果地圖</source>
        <translation>Map of the converted points</translation>
    </message>
    <message>
        <source>轉換後的點與台灣、澎湖、金門的海岸線，以輸出的坐標系統繪製；離陸地逾 50 公里的點為橘色。滑鼠滾輪或 +/-：縮放；F：縮放到所有的點；按兩下：點與海岸線全部顯示。</source>
        <translation>The converted points with the coastline of Taiwan, Penghu and Kinmen, in the output's coordinate system; points more than 50 km from land are orange. Mouse wheel or +/-: zoom; F: zoom to all the points; double click: show points and coastline.</translation>
    </message>
    <message>
        <source>轉換後在此顯示結果的點</source>
        <translation>The converted points are shown here after a run</translation>
    </message>
    <message>
        <source>圖層的圖徵不在地圖上顯示</source>
        <translation>A layer's features are not drawn on the map</translation>
    </message>
    <message>
        <source>%1 個圖徵失敗</source>
        <translation>%1 features failed</translation>
    </message>
    <message>
        <source>%1 點</source>
        <translation>%1 points</translation>
    </message>
    <message>
        <source>%1 點離陸地逾 50 公里</source>
        <translation>%1 points more than 50 km from land</translation>
    </message>
    <message>
        <source>%1 列失敗 (無坐標，未畫出)</source>
        <translation>%1 rows failed (no coordinates, not drawn)</translation>
    </message>
    <message>
        <source>尚未轉換。</source>
        <translation>Nothing converted yet.</translation>
    </message>
    <message>
        <source>圖層的圖徵不在地圖上顯示。%1 個圖徵失敗。</source>
        <translation>A layer's features are not drawn on the map. %1 features failed.</translation>
    </message>
    <message>
        <source>已轉換 %1 點，畫出 %2 點；%3 點離陸地逾 50 公里；%4 列失敗，無坐標而未畫出。</source>
        <translation>%1 points converted, %2 drawn; %3 points more than 50 km from land; %4 rows failed, not drawn as they have no coordinates.</translation>
    </message>
</context>
</TS>
