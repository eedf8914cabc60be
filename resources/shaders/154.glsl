// Diffuse light from the interpolated vertex normal plus an ambient colour.
uniform sampler2D base_texture;
uniform vec3 p_ambientColor;
varying vec2 p_textureCoord;
varying vec4 p_color;
varying vec3 p_normal;
varying vec3 p_lightVec;

void main() {
    vec4 base = texture2D(base_texture, p_textureCoord) * p_color;
    float diffuse = max(dot(normalize(p_normal), p_lightVec), 0.0);
    gl_FragColor = vec4(diffuse * base.rgb + p_ambientColor * base.rgb, base.a);
}
